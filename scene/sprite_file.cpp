/*
 * Turns short command scripts into sprites and flares. Each reader checks the header, then loops
 * over the commands, and a word it doesn't know is fatal. The sprite reader gathers file names and
 * options first and asks for the texture after the loop, since the commands can come in any order.
 * Flares are read in two steps: parse_flare_file needs no renderer, and read_flare_file adds the
 * picture.
 */
#include "scene/sprite_file.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "core/string.h"
#include "demo/script.h"
#include "math/angle.h"
#include "render/renderer.h"
#include "render/static_map.h"
#include "scene/flare.h"
#include "scene/sprite.h"

#include <algorithm>
#include <string>

namespace {

[[noreturn]] void unknown_command(const script_c& script)
{
    fatal(module_z3n, script.name.c_str(), "Unknown command!");
}

// Changes this one bit and leaves the others: 0x100 with flag 0x200 becomes 0x300 when on and
// stays 0x100 when off.
void set_flag(uint32_t& flags, uint32_t flag, bool on) { flags = on ? flags | flag : flags & ~flag; }

// A colour channel of a packed colour: truncated, and what lies past either end stops there, so that
// it never reaches the next channel.
uint32_t channel_byte(float value)
{
    const float scaled = value * 255.0f;
    // The negated test also catches NaN. Converting a NaN or a value of -1 or less to an unsigned
    // integer would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    // Compared before the cast, so that infinity and huge values stop at 255. A channel of 0.5
    // scales to 127.5 and truncates to 127.
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

// Red lies in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: the colour 1, 0.5, 0 packs to
// 0xFF7F00.
uint32_t pack(const color_c& c) { return channel_byte(c.r) << 16 | channel_byte(c.g) << 8 | channel_byte(c.b); }

// A packed colour given by name; the value it had when the parameter is absent.
uint32_t packed_color(const script_c& script, const char* name, const char* short_name, uint32_t current)
{
    // Presence is tested first because the current value is already packed, while get_color takes
    // its default as a color_c.
    if (!script.find(name, short_name))
        return current;
    return pack(script.get_color(name, short_name, color_c{}));
}

// A count of rays or streaks: a negative count draws none, and no more than the limit are drawn.
uint32_t count(const script_c& script)
{
    const int32_t n = script.get_int(1);
    // The sign is tested before the cast: -1 would turn into 4294967295 and be cut to the limit
    // instead of to 0.
    return n > 0 ? std::min(static_cast<uint32_t>(n), flare_ray_limit) : 0u;
}

// "PrimaryRays", "SecondaryRays" and "RandomStreaks": a count, then size, thickness and intensity by
// name, each keeping its value when absent.
void read_rays(const script_c& script, uint32_t& n, float& size, float& thickness, float& intensity)
{
    // The count is replaced on every call. The other three are passed as their own defaults, so
    // repeating a command changes only the ones it names.
    n = count(script);
    size = script.get_float("SIZE", "S", size);
    thickness = script.get_float("THICKNESS", "THICK", thickness);
    intensity = script.get_float("INTENSITY", "I", intensity);
}

}  // namespace

std::unique_ptr<sprite_c> read_sprite_file(const char* name, const ifsfile_c& file, renderer_c& renderer)
{
    script_c script(file);
    // Tested before the sprite is made, so another kind of file costs nothing and is no error.
    if (!script.read_header("SPRITE"))
        return nullptr;
    // Declared before the first allocation and held until the function returns, so the reading and
    // the texture request both happen within its lifetime.
    const error_c context(module_z3n, name, error_oom_context);
    auto sprite = std::make_unique<sprite_c>(name);
    std::string color_file;
    std::string alpha_file;
    bool invert_alpha = false;
    bool mipmap = true;
    bool filter = true;
    bool high_quality = false;
    while (const char* word = script.read_command()) {
        if (equal_nocase(word, "ColorMap")) {
            // The last ColorMap wins along with its options: one left out goes back to its default
            // here, not to what an earlier ColorMap set. The options also apply when an alpha file
            // is combined with the colour file.
            color_file = script.get_string(1);
            mipmap = script.get_int("MIPMAPPING", "MIP", 1) != 0;
            filter = script.get_int("FILTERING", "FILT", 1) != 0;
            high_quality = script.get_int("HIGH_QUALITY", "HQ", 0) != 0;
        } else if (equal_nocase(word, "TransparencyMap") || equal_nocase(word, "OpacityMap")) {
            // Both words fill the same file name, so the later one replaces the earlier, together
            // with its sense of inversion.
            alpha_file = script.get_string(1);
            // Transparency is dark where the sprite is opaque; opacity is light there.
            invert_alpha = equal_nocase(word, "TransparencyMap");
        } else if (equal_nocase(word, "DepthTest")) {
            // The constructor sets only the visible flag, so without this command the sprite has
            // no depth test.
            set_flag(sprite->flags, sprite_depth_test, script.get_int(1) != 0);
        } else if (equal_nocase(word, "Additive")) {
            set_flag(sprite->flags, sprite_additive, script.get_int(1) != 0);
        } else {
            unknown_command(script);
        }
    }
    // Checked only after the loop, because ColorMap may stand anywhere in the file. An empty name
    // counts as missing too.
    if (color_file.empty())
        fatal(module_z3n, script.name.c_str(), "Color map is undefined!");
    if (alpha_file.empty())
        sprite->map = renderer.texture_from_file(color_file.c_str(), mipmap, filter, high_quality);
    else
        sprite->map = renderer.texture_from_files(color_file.c_str(), alpha_file.c_str(), invert_alpha, mipmap, filter,
                                                  high_quality);
    return sprite;
}

flare_file_s parse_flare_file(const char* name, const ifsfile_c& file)
{
    flare_file_s read;
    script_c script(file);
    // The result goes back with a null flare, which is how read_flare_file knows that there is no
    // picture to make.
    if (!script.read_header("FLARE"))
        return read;
    const error_c context(module_z3n, name, error_oom_context);
    read.flare = std::make_unique<flare_c>(name);
    flare_c* const flare = read.flare.get();
    // What shapes the picture goes into this definition; intensity, distortion, flags and nominal
    // distance go to the flare itself. Both names refer into `read`, which must stay in place
    // until the loop ends.
    flare_def_s& d = read.definition;
    int32_t& map_size = read.map_size;
    bool has_glow = false;
    bool has_ring = false;
    while (const char* word = script.read_command()) {
        if (equal_nocase(word, "MapSize")) {
            map_size = script.get_int(1);
            // A size equal to the limit passes; a larger one stops the load rather than being cut
            // down.
            if (map_size > flare_map_limit)
                fatal(module_z3n, script.name.c_str(), "Flare map is too large!");
        } else if (equal_nocase(word, "Color")) {
            color_c c{};
            script.get_color(1, &c);
            d.color = pack(c);
        } else if (equal_nocase(word, "Size")) {
            d.size = script.get_float(1);
        } else if (equal_nocase(word, "Intensity")) {
            flare->intensity = script.get_float(1);
        } else if (equal_nocase(word, "FadeBehindObjects")) {
            set_flag(flare->flags, flare_fade_behind_objects, script.get_int(1) != 0);
        } else if (equal_nocase(word, "GlowBehindObjects")) {
            set_flag(flare->flags, flare_glow_behind_objects, script.get_int(1) != 0);
        } else if (equal_nocase(word, "FadeInFog")) {
            set_flag(flare->flags, flare_fade_in_fog, script.get_int(1) != 0);
        } else if (equal_nocase(word, "FadeWithDistance")) {
            flare->nominal_distance = script.get_float(1);
            // The distance doubles as the switch: 0 turns the fade off, any other value turns it
            // on.
            set_flag(flare->flags, flare_fade_with_distance, flare->nominal_distance != 0.0f);
        } else if (equal_nocase(word, "Glow")) {
            has_glow = true;
            // Absent parameters keep the definition's values, so a bare Glow command takes its
            // defaults.
            d.glow_color = packed_color(script, "COLOR", "COL", d.glow_color);
            d.glow_size = script.get_float("SIZE", "S", d.glow_size);
            d.glow_power = script.get_float("POWER", "P", d.glow_power);
        } else if (equal_nocase(word, "Ring")) {
            has_ring = true;
            d.ring_color = packed_color(script, "COLOR", "COL", d.ring_color);
            d.ring_size = script.get_float("SIZE", "S", d.ring_size);
            d.ring_thickness = script.get_float("THICKNESS", "THICK", d.ring_thickness);
        } else if (equal_nocase(word, "RotationAngle")) {
            // Files give degrees and the definition holds radians: 90 becomes about 1.5708.
            d.rotation_angle = degrees_to_radians(script.get_float(1));
        } else if (equal_nocase(word, "DistortionFactor")) {
            flare->distortion = script.get_float(1);
        } else if (equal_nocase(word, "PrimaryRays")) {
            read_rays(script, d.primary_count, d.primary_size, d.primary_thickness, d.primary_intensity);
        } else if (equal_nocase(word, "SecondaryRays")) {
            read_rays(script, d.secondary_count, d.secondary_size, d.secondary_thickness, d.secondary_intensity);
        } else if (equal_nocase(word, "RandomStreaks")) {
            read_rays(script, d.streak_count, d.streak_size, d.streak_thickness, d.streak_intensity);
        } else {
            unknown_command(script);
        }
    }
    // A glow or ring that the file never mentions gets size 0 in place of the definition's
    // default. This has to wait for the end of the loop, as the command may come last.
    if (!has_glow)
        d.glow_size = 0.0f;
    if (!has_ring)
        d.ring_size = 0.0f;
    return read;
}

std::unique_ptr<flare_c> read_flare_file(const char* name, const ifsfile_c& file, renderer_c& renderer)
{
    flare_file_s read = parse_flare_file(name, file);
    // Only a file that really held a flare asks for a texture.
    if (read.flare)
        read.flare->map = renderer.flare_texture(read.definition, read.map_size, name);
    // The move is needed: the flare is a member of a local, which a return does not move by
    // itself, and a unique_ptr cannot be copied.
    return std::move(read.flare);
}
