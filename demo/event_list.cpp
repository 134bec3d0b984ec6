/*
 * Running and advancing share one walk over the owned events and differ only in the event method
 * it calls.
 */
#include "demo/event_list.h"

#include "demo/getcommand.h"

void event_list_c::remove(const getcommand_c& params)
{
    // Position 0 is the command word; a missing name ends in get_string's fatal report.
    if (demo_object_c::demo_event_c* event = find(params.get_string(1))) {
        unlink(event);
        delete event;
    }
}

bool event_list_c::run(float time) { return step(time, &demo_object_c::demo_event_c::update); }

bool event_list_c::advance(float time) { return step(time, &demo_object_c::demo_event_c::advance); }

bool event_list_c::step(float time, bool (demo_object_c::demo_event_c::*part)(float))
{
    // Stays false for an empty list; one unfinished event among several makes it true.
    bool running = false;
    for (demo_object_c::demo_event_c* event = first(); event;) {
        // Read before the call, since a finished event is deleted below and its link goes with it.
        demo_object_c::demo_event_c* following = event->next();
        if ((event->*part)(time)) {
            running = true;
        } else {
            unlink(event);
            delete event;
        }
        event = following;
    }
    return running;
}

size_t event_list_c::memory_used() const
{
    size_t bytes = 0;
    for (const demo_object_c::demo_event_c& event : *this)
        bytes += event.memory_used();
    return bytes;
}

void event_list_c::dump_each(std::ostream& out) const
{
    for (const demo_object_c::demo_event_c& event : *this) {
        out << '\n';
        event.dump(out);
    }
}
