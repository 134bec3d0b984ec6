// The list of events an owner holds, with running them frame by frame and retiring the finished.
#pragma once

#include "demo/demo_object.h"

class event_list_c : public dl_list_c<demo_object_c::demo_event_c> {
public:
    // "RemoveEvent NAME": unlinks the first event of that name and destroys it; none is no failure.
    void remove(const getcommand_c& params);
    // Updates every event from first to last; one that reports it has finished is destroyed at once.
    // True if any event is still running.
    bool run(float time);
    // The same with every event only advanced.
    bool advance(float time);
    size_t memory_used() const;
    // Each event's dump, preceded by a line feed.
    void dump_each(std::ostream& out) const;

private:
    bool step(float time, bool (demo_object_c::demo_event_c::*part)(float));
};
