// The one place that lists the engine's top-level object types: each subsystem that brings a type
// adds its row here.
#include "demo/object_type.h"

std::span<const object_type_s> builtin_object_types() { return {}; }
