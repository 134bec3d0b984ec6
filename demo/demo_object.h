// The contract of everything a demo shows or plays: named objects in a tree below the demo, and
// the timed events objects own. Concrete types say what their frame does; containers and event
// owners (container_object.h, event_owner.h) add the commands that build the tree.
#pragma once

#include "core/dl_list.h"

#include <cstddef>
#include <ostream>

class demo_c;
class getcommand_c;

class demo_object_c : public virtual_dl_item_c<demo_object_c> {
public:
    class demo_event_c;

    explicit demo_object_c(const char* name);
    ~demo_object_c() override;

    // A direct child with that name, letter case ignored; none by default.
    virtual demo_object_c* find_child(const char* name);
    // Runs a command addressed to this object: `command` is the text after the object's name and its
    // dot, `params` the whole current command. By default every command is unknown.
    virtual void command(demo_c& demo, const char* command, const getcommand_c& params);
    // Does this object's work for the frame at demo time `time` (seconds); true while anything in it
    // still runs.
    virtual bool frame(float time) = 0;
    // The first half of that frame alone: all the work whose result outlives the frame (events, clocks,
    // placements, particles, sound, loads that can fail) and none that only makes pixels, so that
    // advancing to a time leaves the object as drawing its way there would. An object that draws
    // nothing advances by running its frame.
    virtual bool advance(float time) { return frame(time); }
    // Bytes held, for diagnostics.
    virtual size_t memory_used() const;
    // A diagnostic description; by default nothing.
    virtual void dump(std::ostream& out) const;
};

class demo_object_c::demo_event_c : public virtual_dl_item_c<demo_event_c> {
public:
    demo_event_c(const char* name, float created);
    ~demo_event_c() override;

    // Applies the event at demo time `time`; false once it has finished.
    virtual bool update(float time) = 0;
    // The update without its drawing, as demo_object_c::advance is the frame without it.
    virtual bool advance(float time) { return update(time); }
    virtual size_t memory_used() const;
    virtual void dump(std::ostream& out) const;

    // The demo time of the "AddEvent" that made the event: the times a script gives an event count
    // from here.
    const float created;
};

// Dumps show memory as whole kilobytes, rounded down.
constexpr size_t kilobytes(size_t bytes) { return bytes / 1024; }
