// The top-level object types a demo script can create with "AddObject NAME TYPE ...".
#pragma once

#include "demo/demo_object.h"

#include <functional>
#include <memory>

// A program builds its table of these and hands it to its demo; a type that makes children carries
// the child table its program gave it.
struct object_type_s {
    const char* word;  // the type word, compared without regard to letter case
    // Builds the object from the whole "AddObject" command (the type's own values are named
    // parameters); `name` is position 1.
    std::function<std::unique_ptr<demo_object_c>(demo_c& demo, const char* name, const getcommand_c& params)> make;
};
