// The top-level object types a demo script can create with "AddObject NAME TYPE ...".
#pragma once

#include "demo/demo_object.h"

#include <memory>
#include <span>

struct object_type_s {
    const char* word;  // the type word, compared without regard to letter case
    // Builds the object from the whole "AddObject" command (the type's own values are named
    // parameters); `name` is position 1.
    std::unique_ptr<demo_object_c> (*make)(demo_c& demo, const char* name, const getcommand_c& params);
};

// The types the engine has; each arrives with its subsystem.
std::span<const object_type_s> builtin_object_types();
