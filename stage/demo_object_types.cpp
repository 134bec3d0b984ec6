/*
 * Joins the child types of the renderer and the sound object to their factory functions, and lists
 * their script words from the same tables.
 */
#include "stage/demo_object_types.h"

#include "audio/mp3_stream_object.h"
#include "audio/sound_sys_object.h"
#include "core/table_words.h"
#include "render/fps_counter_object.h"
#include "render/gl_renderer_object.h"
#include "stage/audio_env_object.h"
#include "stage/scene_object.h"

namespace {

// A new renderer child needs just a row here: the object type and the word list both read this
// table.
const renderer_child_type_s renderer_children[] = {{"FPS_COUNTER", make_fps_counter_object},
                                                   {"SCENE", make_scene_object}};
const sound_child_type_s sound_children[] = {{"MP3_STREAM", make_mp3_stream_object},
                                             {"AUDIO_ENV", make_audio_env_object}};

}  // namespace

std::array<object_type_s, 2> demo_object_types(const gl_display_config_c& display)
{
    return {gl_renderer_type(display, renderer_children), dsound_audio_type(sound_children)};
}

std::vector<const char*> demo_child_type_words()
{
    // Renderer words come first, then those of the sound object, each in table order.
    std::vector<const char*> words = table_words(renderer_children);
    for (const char* word : table_words(sound_children))
        words.push_back(word);
    return words;
}
