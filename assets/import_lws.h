// The LightWave scene reader: a text of white-space separated tokens, first word "LWSC", that names
// the objects to load (or null objects to create), the lights with their lens flares, one camera,
// the keyed motions and envelopes of all of them on one animation clock, the ambient light, the
// backdrop, a background picture and fog. Keywords it does not know, and their values, are passed
// over token by token. Parents, targets and morph targets are given as object numbers and linked once
// the whole file has been read. While it reads, the file layer's current directory is the file's, so
// the objects and pictures it names are found beside it.
#pragma once

#include "core/error.h"
#include "fshell/push_dir.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class animation_c;
class camera_c;
class entity_c;
class envelope_c;
class flare_c;
class light_c;
class object_c;
class object_loader_i;
class renderer_c;
class scene_c;
struct flare_def_s;

class import_lws_c : public error_c {
public:
    // A token longer than this is cut to it.
    static constexpr size_t token_capacity = 255;

    // The text's first token is "LWSC".
    static bool detect(const uint8_t* data, size_t size);

    // Reads the file into `scene`; false, having changed nothing, when it is not this format. Objects
    // come through `loader` with `renderer`; the lights' flare pictures come from `flare_textures`,
    // and with none the flares are left out. Reports name `file_name`. The caller finishes the load.
    static bool read(scene_c& scene, const char* file_name, const uint8_t* data, size_t size, object_loader_i& loader,
                     renderer_c& renderer, renderer_c* flare_textures);

    ~import_lws_c() override;

private:
    // An object, light or camera, and the object numbers (from 1; 0 = none) it hangs below and aims at.
    struct item_link_s {
        entity_c* item = nullptr;
        int32_t parent = 0;
        int32_t target = 0;
    };
    // A loaded or null object, in file order, and the number of its morph target (0 = none).
    struct object_link_s {
        std::unique_ptr<object_c> object;
        int32_t morph_target = 0;
    };
    // A light, and its lens flare with the definition its picture is drawn from.
    struct light_link_s {
        light_link_s();
        ~light_link_s();
        light_link_s(light_link_s&&) noexcept;

        std::unique_ptr<light_c> light;
        std::unique_ptr<flare_def_s> definition;
        std::unique_ptr<flare_c> flare;
        bool distortion = false;  // "FlareDistortFactor" applies
    };
    using keyword_t = void (import_lws_c::*)();
    struct keyword_s {
        const char* word;
        keyword_t run;
    };

    import_lws_c(scene_c& scene, const char* file_name, const uint8_t* data, size_t size, object_loader_i& loader,
                 renderer_c& renderer, renderer_c* flare_textures);

    // The next token, or none at the end of the text; valid until the next read.
    const char* read_token();
    // The next token; the end of the text is fatal "Unexpected end of file!".
    const char* require_token();
    int32_t read_int();
    float read_float();
    // Three integers, each modulo 256, as 0..1.
    void read_color(float& red, float& green, float& blue);
    // A number, or an envelope of one channel: its first value, and a curve when it has more keys.
    void read_value(float& destination, float scale);
    // A keyed motion of nine channels, of which the first `count` are written and animated.
    void read_motion(float* destination, int32_t count);
    void read_end_behavior(envelope_c& envelope);
    // Fatal "Unexpected end of file!" when the rest of the text cannot hold `keys` keys of
    // `tokens_per_key` tokens, before anything is allocated for them.
    void check_room(int32_t keys, int32_t tokens_per_key) const;
    void add_envelope(std::unique_ptr<envelope_c> envelope);

    void read_all();
    void resolve();
    object_c& object_number(int32_t number) const;
    // Drops the curves, of this file and of the scene, that write into floats that are not kept.
    void forget_curves(const float* first, int32_t count);
    // Frees a flare that a later "LensFlare" of its light replaced, with its curves.
    void discard_flare(std::unique_ptr<flare_c> flare);

    void first_frame();
    void last_frame();
    void frame_step();
    void frames_per_second();
    void load_object();
    void add_null_object();
    void object_motion();
    void pivot_point();
    void path_alignment();
    void look_ahead_frames();
    void parent_object();
    void target_object();
    void metamorph();
    void morph_target();
    void object_dissolve();
    void unaffected_by_fog();
    void unseen_by_camera();
    void shadow_options();
    void add_bone();
    void ambient_color();
    void ambient_intensity();
    void global_flare_intensity();
    void enable_lens_flare();
    void add_light();
    void light_name();
    void light_motion();
    void light_color();
    void light_intensity();
    void no_diffuse();
    void no_specular();
    void light_type();
    void falloff_switch();
    void light_range();
    void cone_angle();
    void edge_angle();
    void lens_flare();
    void flare_intensity();
    void flare_nominal_distance();
    void flare_dissolve();
    void lens_flare_fade();
    void lens_flare_options();
    void flare_ring_color();
    void flare_ring_size();
    void flare_distort_factor();
    void flare_star_filter();
    void flare_rotation_angle();
    void flare_streak_intensity();
    void flare_streak_density();
    void flare_streak_sharpness();
    void shadow_type();
    void show_camera();
    void camera_motion();
    void zoom_factor();
    void motion_blur();
    void blur_length();
    void background_image();
    void backdrop_color();
    void fog_type();
    void fog_min_distance();
    void fog_max_distance();
    void fog_min_amount();
    void fog_max_amount();
    void fog_color();
    void backdrop_fog();

    // In the order they are tested.
    static const keyword_s keywords[];

    scene_c& scene;
    const char* const file_name;
    const push_dir_c directory;
    const char* cursor;
    const char* const end;
    char token[token_capacity + 1] = {};
    object_loader_i& loader;
    renderer_c& renderer;
    renderer_c* const flare_textures;

    std::unique_ptr<animation_c> animation;
    bool any_envelope = false;
    std::deque<item_link_s> item_links;
    std::deque<object_link_s> object_links;
    std::deque<light_link_s> light_links;
    item_link_s* current_item_link = nullptr;
    object_link_s* current_object_link = nullptr;
    light_link_s* current_light_link = nullptr;
    object_c* current_object = nullptr;
    light_c* current_light = nullptr;
    // Every camera the file shows; only the last is the scene's.
    std::vector<std::unique_ptr<camera_c>> cameras;
    camera_c* camera = nullptr;
};
