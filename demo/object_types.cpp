// The one place that lists the engine's top-level object types: each subsystem that brings a type
// adds its row here.
#include "demo/object_type.h"
#include "render/gl_renderer_object.h"

#include "audio/sound_sys_object.h"

std::span<const object_type_s> builtin_object_types()
{
    static const object_type_s types[] = {
        {"GL_RENDERER", make_gl_renderer_object},
        {"DSOUND_AUDIO", make_dsound_audio_object},
    };
    return types;
}
