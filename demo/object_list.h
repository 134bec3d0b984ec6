// The list of objects an owner holds (the demo's top-level objects, a container's children), with
// what every owner does with it: forwarding a dotted command, removing by name, running a frame.
#pragma once

#include "demo/demo_object.h"

// A command or path "A.rest" split at its first dot. The head is copied into a buffer of 32
// characters, so a longer head is cut to 31.
class dotted_name_c {
public:
    static constexpr unsigned head_capacity = 32;

    explicit dotted_name_c(const char* text);

    char head[head_capacity];
    const char* rest;  // the text after the first dot; none when there is no dot
};

class object_list_c : public dl_list_c<demo_object_c> {
public:
    // A dotted command goes to the first object named by its head, which gets the rest; a missing
    // object is fatal. False when the command has no dot.
    bool forward(demo_c& demo, const char* command, const getcommand_c& params) const;
    // "RemoveObject NAME": unlinks the first object of that name and destroys it; a missing one is fatal.
    void remove(const getcommand_c& params);
    // Calls every object's frame in creation order, whatever each returns; true if any did.
    bool frame(float time) const;
    // The same with every object only advanced.
    bool advance(float time) const;
    size_t memory_used() const;
    // Each object's dump, preceded by a line feed.
    void dump_each(std::ostream& out) const;
};
