/*
 * Turns a scene text into objects, lights, cameras and curves. The static read checks the
 * signature, then builds a short-lived reader that works in two passes. In the first, a loop takes
 * one token at a time and runs the handler of the keyword it matches; handlers pull their own
 * values from the same cursor and write into the item made last, which the current pointers name.
 * Links between items are only noted as object numbers. The second pass turns those numbers into
 * pointers, drops what is not kept and hands the rest to the scene. Curves hold addresses of
 * floats inside items, so a curve must go before its item does.
 */
#include "assets/import_lws.h"

#include "core/module_tags.h"
#include "demo/getcommand.h"
#include "render/image/flare_def.h"
#include "render/renderer.h"
#include "render/static_map.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/envelope.h"
#include "scene/flare.h"
#include "scene/light.h"
#include "scene/object.h"
#include "scene/object_loader.h"
#include "scene/pixel_map.h"
#include "scene/scene.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float degrees_to_radians = 0.017453292f;
// Name lengths of flares: the light's name and the whole name are each cut to this many characters.
constexpr size_t flare_name_limit = 79;
// Tokens of one key of a value block and of a motion block.
constexpr int32_t value_key_tokens = 6;
// One key is its channel values followed by frame, linear switch, tension, continuity and bias: 1
// + 5 = 6 tokens for a value, 9 + 5 = 14 for a motion. These must agree with the loops that read
// the keys.
constexpr int32_t motion_key_tokens = 14;

// Control characters, line ends and NUL count as blanks. The cast keeps bytes above 127 from being
// taken as negative, and so as blanks, where char is signed.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// A colour channel 0..1 as the byte of a packed colour: × 255, truncated.
uint32_t channel_byte(float value) { return static_cast<uint32_t>(value * 255.0f) & 0xFFu; }

// Wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
uint32_t modulo_256(int32_t value) { return static_cast<uint32_t>(value) & 0xFFu; }

// A count of rays or streaks: none below zero, and no more than the limit.
uint32_t ray_count(double value)
{
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(value > 0.0))
        return 0;
    // The limit is tested before the conversion, since converting a double that does not fit the
    // integer type is undefined.
    return value >= flare_ray_limit ? flare_ray_limit : static_cast<uint32_t>(value);
}

}  // namespace

const import_lws_c::keyword_s import_lws_c::keywords[] = {
    {"FirstFrame", &import_lws_c::first_frame},
    {"LastFrame", &import_lws_c::last_frame},
    {"FrameStep", &import_lws_c::frame_step},
    {"PreviewFirstFrame", &import_lws_c::first_frame},
    {"PreviewLastFrame", &import_lws_c::last_frame},
    {"PreviewFrameStep", &import_lws_c::frame_step},
    {"FramesPerSecond", &import_lws_c::frames_per_second},
    {"LoadObject", &import_lws_c::load_object},
    {"AddNullObject", &import_lws_c::add_null_object},
    {"ObjectMotion", &import_lws_c::object_motion},
    {"PivotPoint", &import_lws_c::pivot_point},
    {"PathAlignment", &import_lws_c::path_alignment},
    {"LookAheadFrames", &import_lws_c::look_ahead_frames},
    {"ParentObject", &import_lws_c::parent_object},
    {"TargetObject", &import_lws_c::target_object},
    {"Metamorph", &import_lws_c::metamorph},
    {"MorphTarget", &import_lws_c::morph_target},
    {"ObjDissolve", &import_lws_c::object_dissolve},
    {"UnaffectedByFog", &import_lws_c::unaffected_by_fog},
    {"UnseenByCamera", &import_lws_c::unseen_by_camera},
    {"ShadowOptions", &import_lws_c::shadow_options},
    {"AddBone", &import_lws_c::add_bone},
    {"AmbientColor", &import_lws_c::ambient_color},
    {"AmbIntensity", &import_lws_c::ambient_intensity},
    {"GlobalFlareIntensity", &import_lws_c::global_flare_intensity},
    {"EnableLensFlare", &import_lws_c::enable_lens_flare},
    {"AddLight", &import_lws_c::add_light},
    {"LightName", &import_lws_c::light_name},
    {"LightMotion", &import_lws_c::light_motion},
    {"LightColor", &import_lws_c::light_color},
    {"LgtIntensity", &import_lws_c::light_intensity},
    {"NoDiffuse", &import_lws_c::no_diffuse},
    {"NoSpecular", &import_lws_c::no_specular},
    {"LightType", &import_lws_c::light_type},
    {"LightFalloff", &import_lws_c::falloff_switch},
    {"LightRange", &import_lws_c::light_range},
    {"ConeAngle", &import_lws_c::cone_angle},
    {"EdgeAngle", &import_lws_c::edge_angle},
    {"LensFlare", &import_lws_c::lens_flare},
    {"FlareIntensity", &import_lws_c::flare_intensity},
    {"FlareNominalDistance", &import_lws_c::flare_nominal_distance},
    {"FlareDissolve", &import_lws_c::flare_dissolve},
    {"LensFlareFade", &import_lws_c::lens_flare_fade},
    {"LensFlareOptions", &import_lws_c::lens_flare_options},
    {"FlareRingColor", &import_lws_c::flare_ring_color},
    {"FlareRingSize", &import_lws_c::flare_ring_size},
    {"FlareDistortFactor", &import_lws_c::flare_distort_factor},
    {"FlareStarFilter", &import_lws_c::flare_star_filter},
    {"FlareRotationAngle", &import_lws_c::flare_rotation_angle},
    {"FlareRandStreakInt", &import_lws_c::flare_streak_intensity},
    {"FlareRandStreakDens", &import_lws_c::flare_streak_density},
    {"FlareRandStreakSharp", &import_lws_c::flare_streak_sharpness},
    {"ShadowType", &import_lws_c::shadow_type},
    {"ShowCamera", &import_lws_c::show_camera},
    {"CameraMotion", &import_lws_c::camera_motion},
    {"ZoomFactor", &import_lws_c::zoom_factor},
    {"MotionBlur", &import_lws_c::motion_blur},
    {"BlurLength", &import_lws_c::blur_length},
    {"BGImage", &import_lws_c::background_image},
    {"BackdropColor", &import_lws_c::backdrop_color},
    {"FogType", &import_lws_c::fog_type},
    {"FogMinDist", &import_lws_c::fog_min_distance},
    {"FogMaxDist", &import_lws_c::fog_max_distance},
    {"FogMinAmount", &import_lws_c::fog_min_amount},
    {"FogMaxAmount", &import_lws_c::fog_max_amount},
    {"FogColor", &import_lws_c::fog_color},
    {"BackdropFog", &import_lws_c::backdrop_fog},
};

// Defined here, where the types behind the unique pointers are complete; the header only declares
// them.
import_lws_c::light_link_s::light_link_s() = default;
import_lws_c::light_link_s::~light_link_s() = default;
import_lws_c::light_link_s::light_link_s(light_link_s&&) noexcept = default;

bool import_lws_c::detect(const uint8_t* data, size_t size)
{
    const char* p = reinterpret_cast<const char*>(data);
    const char* const stop = p + size;
    while (p < stop && is_blank(*p))
        ++p;
    // The word must end after its four letters, at a blank or at the end of the data: "LWSC 1"
    // passes, "LWSC1" does not. The length is tested first, so neither the comparison nor p[4]
    // reads past the end.
    return stop - p >= 4 && std::memcmp(p, "LWSC", 4) == 0 && (stop - p == 4 || is_blank(p[4]));
}

bool import_lws_c::read(scene_c& scene, const char* file_name, const uint8_t* data, size_t size,
                        object_loader_i& loader, renderer_c& renderer, renderer_c* flare_textures)
{
    if (!detect(data, size))
        return false;
    import_lws_c reader(scene, file_name, data, size, loader, renderer, flare_textures);
    // Steps over the "LWSC" that detect has already checked, so that read_all starts at the
    // version number.
    reader.read_token();
    reader.read_all();
    reader.resolve();
    return true;
}

// The text is not copied: cursor and end point into the caller's data, which therefore has to
// outlive the reader. It needs no closing NUL, since reading stops at end.
import_lws_c::import_lws_c(scene_c& scene_, const char* file_name_, const uint8_t* data, size_t size,
                           object_loader_i& loader_, renderer_c& renderer_, renderer_c* flare_textures_)
    : error_c(module_z3n, file_name_, error_oom_context), scene(scene_), file_name(file_name_), directory(file_name_),
      cursor(reinterpret_cast<const char*>(data)), end(reinterpret_cast<const char*>(data) + size), loader(loader_),
      renderer(renderer_), flare_textures(flare_textures_), animation(std::make_unique<animation_c>(file_name_))
{
}

import_lws_c::~import_lws_c() = default;

// There is one token buffer, overwritten by each call, so a caller must use or copy a token before
// it reads the next.
const char* import_lws_c::read_token()
{
    while (cursor < end && is_blank(*cursor))
        ++cursor;
    if (cursor == end)
        return nullptr;
    size_t length = 0;
    // An overlong token is still consumed to its end. Only the first 255 characters are stored,
    // and the rest does not turn up as a token of its own.
    for (; cursor < end && !is_blank(*cursor); ++cursor)
        if (length < token_capacity)
            token[length++] = *cursor;
    token[length] = '\0';
    return token;
}

const char* import_lws_c::require_token()
{
    const char* next = read_token();
    if (!next)
        fatal("Unexpected end of file!");
    return next;
}

int32_t import_lws_c::read_int() { return text_to_int(require_token()); }

float import_lws_c::read_float() { return text_to_float(require_token()); }

// Writes 0 as 0.0 and 255 as 1.0. Larger numbers wrap before the division, so 256 gives 0.0 again.
void import_lws_c::read_color(float& red, float& green, float& blue)
{
    red = float(modulo_256(read_int())) / 255.0f;
    green = float(modulo_256(read_int())) / 255.0f;
    blue = float(modulo_256(read_int())) / 255.0f;
}

// Needs at least one key, as the unsigned subtraction would wrap at zero; both callers come here
// with two or more. The product is taken in 64 bits, where even the largest key count fits. Two
// keys of 6 tokens are 12 tokens, so at least 12 characters and 11 separators: 23.
void import_lws_c::check_room(int32_t keys, int32_t tokens_per_key) const
{
    // Every token takes a character and all but the last a separator after it.
    const uint64_t least = uint64_t(keys) * uint64_t(tokens_per_key) * 2u - 1u;
    if (least > uint64_t(end - cursor))
        fatal("Unexpected end of file!");
}

// Called when the last key has just been read, because the end behavior follows the keys in the
// text. The clock's list takes over the envelope, and the flag tells resolve that the clock is
// worth handing to the scene.
void import_lws_c::add_envelope(std::unique_ptr<envelope_c> envelope)
{
    read_end_behavior(*envelope);
    envelope->apply_first_key();
    animation->time_functions.append(envelope.release());
    any_envelope = true;
}

// Takes either a plain number or "(envelope)", the channel count 1, the key count and the keys.
// The scale applies to every key as well as to a plain number. An envelope goes on writing to the
// destination after this returns, so the destination must stay at its address until forget_curves
// has removed the curve.
void import_lws_c::read_value(float& destination, float scale)
{
    const char* first = require_token();
    if (std::strcmp(first, "(envelope)") != 0) {
        destination = text_to_float(first) * scale;
        return;
    }
    if (read_int() != 1)
        fatal("Invalid number of information channels!");
    const int32_t key_count = read_int();
    if (key_count < 1)
        fatal("Invalid number of keyframes!");
    // A single key is a constant and needs no curve. Its other five tokens are consumed here,
    // while the end behavior after it is left to read_all, which knows no such keyword and passes
    // over it.
    if (key_count == 1) {
        destination = read_float() * scale;
        for (int32_t i = 1; i < value_key_tokens; ++i)
            require_token();
        return;
    }
    // The count comes from the text, so it is held against the characters left before memory is
    // allocated for that many keys.
    check_room(key_count, value_key_tokens);
    std::unique_ptr<envelope_c> envelope = envelope_c::create(key_count, &destination, 1);
    for (int32_t k = 0; k < key_count; ++k) {
        key_c& key = envelope->keys[k];
        key.values[0] = read_float() * scale;
        key.frame = read_int();
        key.linear = read_int() != 0;
        key.tension = read_float();
        key.continuity = read_float();
        key.bias = read_float();
    }
    add_envelope(std::move(envelope));
}

void import_lws_c::read_motion(float* destination, int32_t count)
{
    require_token();  // the motion's name
    if (read_int() != 9)
        fatal("Invalid number of information channels!");
    const int32_t key_count = read_int();
    if (key_count < 1)
        fatal("Invalid number of keyframes!");
    // Position, heading, pitch and bank in radians, scale.
    const auto read_channels = [this](float* values, int32_t used) {
        // All nine channels are read even when fewer are used, or the cursor would stop short of
        // the key's frame number. With a count of 6 the three scale values are read and dropped.
        for (int32_t j = 0; j < 9; ++j) {
            float value = read_float();
            // Channels 3 to 5 are the angles, written in degrees: 90 becomes about 1.5708.
            if (j >= 3 && j < 6)
                value = value * 3.141592653589793f * 0.005555555555555555f;
            if (j < used)
                values[j] = value;
        }
    };
    // As in read_value, one key sets the channels without a curve. Five tokens remain after the
    // nine channels and are consumed to complete the key.
    if (key_count == 1) {
        read_channels(destination, count);
        for (int32_t i = 9; i < motion_key_tokens; ++i)
            require_token();
        return;
    }
    check_room(key_count, motion_key_tokens);
    std::unique_ptr<envelope_c> envelope = envelope_c::create(key_count, destination, count);
    for (int32_t k = 0; k < key_count; ++k) {
        key_c& key = envelope->keys[k];
        read_channels(key.values, count);
        key.frame = read_int();
        key.linear = read_int() != 0;
        key.tension = read_float();
        key.continuity = read_float();
        key.bias = read_float();
    }
    add_envelope(std::move(envelope));
}

void import_lws_c::read_end_behavior(envelope_c& envelope)
{
    // Uses read_token, not require_token, so that a text ending here is reported as a missing end
    // behavior too.
    const char* word = read_token();
    if (!word || std::strcmp(word, "EndBehavior") != 0)
        fatal("Unable to determine end behavior!");
    // 0 sets the reset flag and 2 the repeat flag. Any other number leaves the flags as the
    // envelope was created with.
    const int32_t behavior = read_int();
    if (behavior == 0)
        envelope.end_flags |= envelope_reset;
    else if (behavior == 2)
        envelope.end_flags |= envelope_repeat;
}

void import_lws_c::read_all()
{
    if (read_int() != 1)
        fatal("Invalid file version!");
    // A word that matches nothing is simply dropped. Handlers rely on this: one that has no item
    // to write to returns without reading, and its values, even a whole envelope, then pass
    // through this loop as unknown words.
    while (const char* word = read_token()) {
        for (const keyword_s& keyword : keywords) {
            if (std::strcmp(word, keyword.word) == 0) {
                (this->*keyword.run)();
                // The handler has usually overwritten the token buffer that word points into, so
                // comparing further would test some other token.
                break;
            }
        }
    }
}

// Numbers count from 1 in file order, loaded and null objects together. Use it only while
// object_links still owns the objects: the last loop of resolve releases them and leaves null
// pointers behind.
object_c& import_lws_c::object_number(int32_t number) const
{
    // The test for numbers below 1 comes first, because a negative number would turn into a huge
    // size_t.
    if (number < 1 || size_t(number) > object_links.size())
        ::fatal(module_z3n, "Cannot find object!");
    return *object_links[size_t(number) - 1].object;
}

void import_lws_c::forget_curves(const float* first, int32_t count)
{
    const auto forget_in = [first, count](animation_c& clock) {
        // The successor is fetched before the function may be deleted, since its own link is gone
        // afterwards.
        for (time_function_c* function = clock.time_functions.first(); function;) {
            time_function_c* const next = function->next();
            const auto* envelope = dynamic_cast<const envelope_c*>(function);
            // Tests whether two half-open ranges of floats overlap. An envelope goes as a whole
            // even when only some of its channels fall in the range; one that starts exactly at
            // first + count stays.
            if (envelope && envelope->output < first + count && first < envelope->output + envelope->channel_count) {
                clock.time_functions.unlink(function);
                delete function;
            }
            function = next;
        }
    };
    if (animation)
        forget_in(*animation);
    // Clocks already in the scene are searched as well, because floats owned by the scene, such as
    // those of its fog, may be driven by a file read earlier.
    for (animation_c& clock : scene.animations)
        forget_in(clock);
}

// Takes ownership, so the flare is freed on return, after its curves are gone. The three floats
// are the ones that flare handlers pass to read_value; another animated flare value would have to
// be added here.
void import_lws_c::discard_flare(std::unique_ptr<flare_c> flare)
{
    if (!flare)
        return;
    forget_curves(&flare->intensity, 1);
    forget_curves(&flare->dissolve, 1);
    forget_curves(&flare->flare_rotation, 1);
}

void import_lws_c::resolve()
{
    // What is not kept takes the curves that write into it along: unused cameras, and flares that
    // have no picture to show.
    for (const std::unique_ptr<camera_c>& shown : cameras) {
        // The camera shown last is the one kept. The others stay in the vector until the reader is
        // destroyed, so the item links that point to them can still be written below.
        if (shown.get() != camera) {
            forget_curves(shown->channels(), 9);
            forget_curves(&shown->zoom, 1);
            forget_curves(&shown->blur_length, 1);
        }
    }
    if (!flare_textures)
        for (light_link_s& link : light_links)
            discard_flare(std::move(link.flare));

    // Releasing the clock empties the pointer, so the reset below only frees a clock that never
    // received an envelope.
    if (any_envelope)
        scene.animations.append(animation.release());
    animation.reset();

    // Done before any object is released, because object_number looks them up through the links
    // that own them. Number 0 means no link.
    for (item_link_s& link : item_links) {
        if (link.parent != 0)
            link.item->parent = &object_number(link.parent);
        if (link.target != 0)
            link.item->target = &object_number(link.target);
    }
    for (std::unique_ptr<camera_c>& shown : cameras)
        if (shown.get() == camera)
            scene.cameras.append(shown.release());
    for (light_link_s& link : light_links) {
        // The reference is taken before the release empties the pointer; the flare needs it as its
        // parent.
        light_c& light = *link.light;
        scene.lights.append(link.light.release());
        // Without a texture renderer the flares were discarded above and are null here, so
        // flare_textures is not used when it is null.
        if (link.definition && link.flare) {
            link.flare->parent = &light;
            link.flare->map = flare_textures->flare_texture(*link.definition, scene.flare_size, file_name);
            scene.objects.append(link.flare.release());
        }
    }
    // Every target is found before any object is handed over: a target may come before its object.
    for (object_link_s& link : object_links)
        if (link.morph_target != 0)
            link.object->set_morph_target(&object_number(link.morph_target));
    for (object_link_s& link : object_links)
        scene.objects.append(link.object.release());
}

// The preview keyword runs this handler too, so whichever of the two comes later in the text
// decides.
void import_lws_c::first_frame() { animation->first_frame = read_int(); }

void import_lws_c::last_frame() { animation->last_frame = read_int(); }

// Stores the step itself as the rate; FramesPerSecond then multiplies it. A step of 2 followed by
// 30 gives 60. The order matters, because a step read later replaces the product.
void import_lws_c::frame_step() { animation->frames_per_second = float(read_int()); }

void import_lws_c::frames_per_second() { animation->frames_per_second *= read_float(); }

void import_lws_c::load_object()
{
    const std::string name = require_token();
    // The links live in deques, where adding at the end does not move existing elements. That
    // keeps the current pointers valid as more items follow.
    object_links.push_back({loader.load_object(name.c_str(), name.c_str(), renderer), 0});
    current_object_link = &object_links.back();
    current_object = current_object_link->object.get();
    // The item link is what ParentObject and TargetObject write to, whether the item is an object,
    // a light or a camera.
    item_links.push_back({current_object, 0, 0});
    current_item_link = &item_links.back();
}

void import_lws_c::add_null_object()
{
    object_links.push_back({std::make_unique<object_c>(require_token()), 0});
    current_object_link = &object_links.back();
    current_object = current_object_link->object.get();
    item_links.push_back({current_object, 0, 0});
    current_item_link = &item_links.back();
}

void import_lws_c::object_motion()
{
    if (current_object)
        read_motion(current_object->channels(), 9);
}

void import_lws_c::pivot_point()
{
    if (!current_object)
        return;
    current_object->pivot.x = read_float();
    current_object->pivot.y = read_float();
    current_object->pivot.z = read_float();
}

// The value is read and dropped.
void import_lws_c::path_alignment() { read_int(); }

void import_lws_c::look_ahead_frames() {}

// Only the number is kept, as the object it names may come later in the text. After AddBone or
// AddLight there is no current item and the number is passed over.
void import_lws_c::parent_object()
{
    if (current_item_link)
        current_item_link->parent = read_int();
}

void import_lws_c::target_object()
{
    if (current_item_link)
        current_item_link->target = read_int();
}

void import_lws_c::metamorph()
{
    if (current_object)
        read_value(current_object->morph, 1.0f);
}

void import_lws_c::morph_target()
{
    if (current_object_link)
        current_object_link->morph_target = read_int();
}

void import_lws_c::object_dissolve()
{
    if (current_object)
        read_value(current_object->dissolve, 1.0f);
}

// A non-zero value clears the flag; zero leaves it as it is.
void import_lws_c::unaffected_by_fog()
{
    if (current_object && read_int() != 0)
        current_object->flags &= ~uint32_t(object_fogged);
}

void import_lws_c::unseen_by_camera()
{
    if (current_object && read_int() != 0)
        current_object->flags &= ~uint32_t(object_visible);
}

void import_lws_c::shadow_options()
{
    // The low three bits of the option move to bits 3 to 5 of the flags: 5 becomes 0x28. Bits are
    // only added, so an option of 0 clears nothing.
    if (current_object)
        current_object->flags |= (static_cast<uint32_t>(read_int()) & 0x7u) << 3;
}

// Stops a bone's parent or target number from replacing that of the object it belongs to. The
// current object itself stays selected.
void import_lws_c::add_bone() { current_item_link = nullptr; }

void import_lws_c::ambient_color() { read_color(scene.ambient_color.r, scene.ambient_color.g, scene.ambient_color.b); }

void import_lws_c::ambient_intensity() { read_value(scene.ambient_intensity, 1.0f); }

void import_lws_c::global_flare_intensity() { read_value(scene.flare_intensity, 1.0f); }

void import_lws_c::enable_lens_flare()
{
    if (read_int() == 0)
        scene.flags &= ~uint32_t(scene_lens_flares);
}

// Creates nothing: the light is made when its name arrives. Until then, handlers that test the
// current light skip their values instead of changing the light before.
void import_lws_c::add_light()
{
    current_light = nullptr;
    current_item_link = nullptr;
}

void import_lws_c::light_name()
{
    light_links.emplace_back();
    current_light_link = &light_links.back();
    current_light_link->light = std::make_unique<light_c>(require_token());
    current_light = current_light_link->light.get();
    item_links.push_back({current_light, 0, 0});
    current_item_link = &item_links.back();
}

// Six channels, position and angles; the scale in the text is not used for a light.
void import_lws_c::light_motion()
{
    if (current_light)
        read_motion(current_light->channels(), 6);
}

void import_lws_c::light_color()
{
    if (current_light)
        read_color(current_light->color.r, current_light->color.g, current_light->color.b);
}

void import_lws_c::light_intensity()
{
    if (current_light)
        read_value(current_light->intensity, 1.0f);
}

void import_lws_c::no_diffuse()
{
    if (current_light && read_int() != 0)
        current_light->light_flags &= uint8_t(~light_diffuse);
}

void import_lws_c::no_specular()
{
    if (current_light && read_int() != 0)
        current_light->light_flags &= uint8_t(~light_specular);
}

void import_lws_c::light_type()
{
    if (!current_light)
        return;
    switch (read_int()) {
    case 0: current_light->light_flags |= light_distant; break;
    case 1: current_light->light_flags |= light_point; break;
    case 2: current_light->light_flags |= light_spot; break;
    default: fatal(current_light->name.c_str(), "Unsupported light type!");
    }
}

void import_lws_c::falloff_switch()
{
    if (current_light && read_int() != 0)
        current_light->light_flags |= light_falloff;
}

// Counts only when LightFalloff has already switched falloff on. Otherwise the range, plain or
// enveloped, is left to read_all to pass over.
void import_lws_c::light_range()
{
    if (current_light && (current_light->light_flags & light_falloff))
        read_value(current_light->range, 1.0f);
}

void import_lws_c::cone_angle()
{
    if (current_light)
        read_value(current_light->cone_angle, degrees_to_radians);
}

void import_lws_c::edge_angle()
{
    if (current_light)
        read_value(current_light->edge_angle, degrees_to_radians);
}

void import_lws_c::lens_flare()
{
    if (!current_light_link || !current_light || read_int() == 0)
        return;
    const std::string light_name = current_light->name.c_str();
    // Cut twice: a light name of 75 characters plus ".Flare" makes 81, of which 79 remain, ending
    // in ".Fla".
    const std::string name = (light_name.substr(0, flare_name_limit) + ".Flare").substr(0, flare_name_limit);
    light_link_s& link = *current_light_link;
    link.definition = std::make_unique<flare_def_s>();
    const color_c& c = current_light->color;
    // Takes the light's colour as it stands now, so a LightColor read later does not reach the
    // flare. Red 1, green 0.5 and blue 0 pack to 0xFF7F00.
    link.definition->color = channel_byte(c.r) << 16 | channel_byte(c.g) << 8 | channel_byte(c.b);
    // A flare from an earlier LensFlare of this light may have curves on the clock. They are
    // removed before it is freed, or they would write into freed memory.
    discard_flare(std::move(link.flare));
    link.flare = std::make_unique<flare_c>(name.c_str());
}

// A current light implies a current light link, because light_name sets both; that is why the link
// is not tested on its own here.
void import_lws_c::flare_intensity()
{
    if (current_light && current_light_link->flare)
        read_value(current_light_link->flare->intensity, 1.0f);
}

void import_lws_c::flare_nominal_distance()
{
    if (current_light && current_light_link->flare)
        current_light_link->flare->nominal_distance = read_float();
}

void import_lws_c::flare_dissolve()
{
    if (current_light && current_light_link->flare)
        read_value(current_light_link->flare->dissolve, 1.0f);
}

void import_lws_c::lens_flare_fade()
{
    if (!current_light || !current_light_link->flare)
        return;
    // Each bit adds one kind of fading: 10 is 0x2 and 0x8, so the flare fades with distance and
    // behind objects.
    const uint32_t mask = static_cast<uint32_t>(read_int());
    flare_c& flare = *current_light_link->flare;
    if (mask & 0x2)
        flare.flags |= flare_fade_with_distance;
    if (mask & 0x8)
        flare.flags |= flare_fade_behind_objects;
    if (mask & 0x10)
        flare.flags |= flare_fade_in_fog;
}

void import_lws_c::lens_flare_options()
{
    if (!current_light_link || !current_light_link->definition || !current_light_link->flare)
        return;
    const uint32_t options = static_cast<uint32_t>(read_int());
    flare_def_s& d = *current_light_link->definition;
    // A missing bit switches a part off by setting its size to zero. Options of 3 keep glow and
    // ring, and lose the primary and secondary sizes and the streaks.
    if (!(options & 0x1))
        d.glow_size = 0.0f;
    if (!(options & 0x2))
        d.ring_thickness = 0.0f;
    if (!(options & 0x4)) {
        d.primary_size = 0.0f;
        d.secondary_size = 0.0f;
    }
    if (!(options & 0x8))
        d.streak_size = 0.0f;
    if (!(options & 0x20))
        d.glow_color = 0xFF0000;
    if (options & 0x200)
        current_light_link->flare->flags |= flare_glow_behind_objects;
    // Assigned, not added, so the last options read decide. FlareDistortFactor is heeded only when
    // it comes after them.
    current_light_link->distortion = (options & 0x40) != 0;
}

void import_lws_c::flare_ring_color()
{
    if (!current_light_link || !current_light_link->definition)
        return;
    // Read in separate statements because the operands of one expression may be evaluated in any
    // order, which could swap the channels.
    const uint32_t red = modulo_256(read_int());
    const uint32_t green = modulo_256(read_int());
    const uint32_t blue = modulo_256(read_int());
    current_light_link->definition->ring_color = red << 16 | green << 8 | blue;
}

void import_lws_c::flare_ring_size()
{
    if (current_light_link && current_light_link->definition)
        current_light_link->definition->ring_size = read_float();
}

void import_lws_c::flare_distort_factor()
{
    if (current_light && current_light_link->flare && current_light_link->distortion)
        current_light_link->flare->distortion = read_float();
}

void import_lws_c::flare_star_filter()
{
    if (!current_light_link || !current_light_link->definition)
        return;
    const int32_t s = read_int();
    const bool odd = (s & 1) != 0;
    flare_def_s& d = *current_light_link->definition;
    // An odd number is rounded up and has no secondary rays; an even one gives the same count to
    // both: 3 makes 4 and 0, 4 makes 4 and 4. Adding 1 as a double avoids overflow at the largest
    // integer.
    d.primary_count = ray_count(odd ? double(s) + 1.0 : double(s));
    d.secondary_count = odd ? 0 : ray_count(double(s));
}

void import_lws_c::flare_rotation_angle()
{
    // Written in degrees; the flare turns by radians.
    if (current_light && current_light_link->flare)
        read_value(current_light_link->flare->flare_rotation, degrees_to_radians);
}

void import_lws_c::flare_streak_intensity()
{
    if (current_light_link && current_light_link->definition)
        current_light_link->definition->streak_intensity = read_float();
}

void import_lws_c::flare_streak_density()
{
    if (current_light_link && current_light_link->definition)
        current_light_link->definition->streak_count = ray_count(std::trunc(double(read_float())));
}

void import_lws_c::flare_streak_sharpness()
{
    if (current_light_link && current_light_link->definition)
        current_light_link->definition->streak_thickness = 0.1f / read_float();
}

void import_lws_c::shadow_type()
{
    if (current_light && read_int() != 0)
        current_light->light_flags |= light_shadow;
}

// Two integers follow the keyword and are dropped. Each call makes another camera, and earlier
// ones stay owned by the vector, because links and curves may still point into them until resolve.
void import_lws_c::show_camera()
{
    read_int();
    read_int();
    cameras.push_back(std::make_unique<camera_c>(file_name));
    camera = cameras.back().get();
    item_links.push_back({camera, 0, 0});
    current_item_link = &item_links.back();
}

void import_lws_c::camera_motion()
{
    if (camera)
        read_motion(camera->channels(), 6);
}

void import_lws_c::zoom_factor()
{
    if (camera)
        read_value(camera->zoom, 1.0f);
}

void import_lws_c::motion_blur()
{
    // Only bit 0x2 counts: 2 and 3 switch blur on, 1 does not.
    if (camera && (read_int() & 0x2))
        camera->motion_blur = true;
}

void import_lws_c::blur_length()
{
    // The length is taken only once MotionBlur has switched blur on for this camera, so it has to
    // come later in the text.
    if (camera && camera->motion_blur)
        read_value(camera->blur_length, 1.0f);
}

void import_lws_c::background_image()
{
    // Named from the current directory, so that the picture is found beside the file when it is
    // first drawn, long after this reader is gone.
    const std::string image = pixel_map_c::picture_name(require_token());
    scene.pre_processes.append(new pixel_map_c("BGImage", scene, image.c_str(), false, 0.0f));
}

void import_lws_c::backdrop_color() { read_color(scene.clear_color.r, scene.clear_color.g, scene.clear_color.b); }

void import_lws_c::fog_type()
{
    const int32_t type = read_int();
    // The fog that goes may be animated, here or by a scene file read into this scene before.
    if (scene.fog) {
        // These four are the fog values that handlers pass to read_value. Their curves go first,
        // since both paths below free the old fog.
        forget_curves(&scene.fog->min_distance, 1);
        forget_curves(&scene.fog->max_distance, 1);
        forget_curves(&scene.fog->min_amount, 1);
        forget_curves(&scene.fog->max_amount, 1);
    }
    if (type == 0) {
        scene.fog.reset();
        return;
    }
    auto fog = std::make_unique<fog_c>();
    // Types 1, 2 and 3 have flags of their own; any other non-zero type still makes a fog, with
    // none set. The new fog replaces the old one whole, so fog values read before this keyword are
    // lost.
    fog->fog_flags = type == 1 ? 0x07 : type == 2 ? 0x06 : type == 3 ? 0x04 : 0x00;
    scene.fog = std::move(fog);
}

// With no fog in the scene, after type 0 or before any FogType, the value is passed over. The
// other fog handlers do the same.
void import_lws_c::fog_min_distance()
{
    if (scene.fog)
        read_value(scene.fog->min_distance, 1.0f);
}

void import_lws_c::fog_max_distance()
{
    if (scene.fog)
        read_value(scene.fog->max_distance, 1.0f);
}

void import_lws_c::fog_min_amount()
{
    if (scene.fog)
        read_value(scene.fog->min_amount, 1.0f);
}

void import_lws_c::fog_max_amount()
{
    if (scene.fog)
        read_value(scene.fog->max_amount, 1.0f);
}

void import_lws_c::fog_color()
{
    if (scene.fog)
        read_color(scene.fog->color.r, scene.fog->color.g, scene.fog->color.b);
}

void import_lws_c::backdrop_fog()
{
    // Copies the backdrop colour as it is at this moment. A BackdropColor read later does not
    // change the fog, and a later FogColor replaces the copy.
    if (scene.fog && read_int() != 0)
        scene.fog->color = scene.clear_color;
}
