// The one place that lists the engine's top-level object types: each subsystem that brings a type
// adds its row here.
#include "demo/object_type.h"
#include "render/gl_renderer_object.h"

namespace {

const object_type_s types[] = {
    {"GL_RENDERER", make_gl_renderer_object},
};

} // namespace

std::span<const object_type_s> builtin_object_types() { return types; }
