/*
 * Turns one process command of a scene script into a process object. make_process looks the kind
 * word up in a table and hands the matching maker a bundle of the name, the command's parameters,
 * the renderer and the scene. The maker reads the options of its kind and returns the new process,
 * which the caller then owns. Helpers in the bundle read delay, time and colour, so that the kinds
 * with a time window treat them alike.
 */
#include "stage/scene_processes.h"

#include "assets/grid.h"
#include "core/string.h"
#include "core/table_words.h"
#include "demo/getcommand.h"
#include "scene/pixel_map.h"
#include "scene/scene.h"
#include "scene/screen_processes.h"
#include "scene/starball.h"

namespace {

// Lives for a single maker call and holds references to the current command, so a maker reads what
// it needs at once and keeps no pointer to the bundle.
struct process_args_s {
    const char* name;
    const getcommand_c& params;
    renderer_c& renderer;
    scene_c& scene;

    // "DELAY"/"D", counted back from the scene's end when negative, never before 0.
    float delay() const
    {
        float delay = params.get_float("DELAY", "D", 0.0f);
        // In a scene of duration 60, DELAY=-10 becomes 50, while DELAY=-80 gives -20 and is raised
        // to 0. The duration is the one at this moment; what the script adds later does not move
        // the delay.
        if (delay < 0.0f) {
            delay += scene.duration();
            if (delay < 0.0f)
                delay = 0.0f;
        }
        return delay;
    }
    float time() const { return params.get_float("TIME", "T"); }
    color_c color() const { return params.get_color("COLOR", "COL", color_c{1.0f, 1.0f, 1.0f}); }
    // A value under its own long and short name when given, else under the shared ones (required).
    float float_or(const char* name_, const char* short_name, const char* shared, const char* shared_short) const
    {
        return params.find(name_, short_name) ? params.get_float(name_, short_name)
                                              : params.get_float(shared, shared_short);
    }
    color_c color_or(const char* name_, const char* short_name) const
    {
        color_c color{};
        if (params.find(name_, short_name))
            params.get_color(name_, short_name, &color);
        else
            params.get_color("COLOR", "COL", &color);
        return color;
    }
};

using maker_t = std::unique_ptr<process_c> (*)(const process_args_s& a);

std::unique_ptr<process_c> make_multiply(const process_args_s& a)
{
    // Word 3 is the first after the command, name and kind: 0.5 there gives the colour 0.5, 0.5,
    // 0.5.
    const float v = a.params.get_float(3);
    return std::make_unique<multiply_c>(a.name, color_c{v, v, v});
}

std::unique_ptr<process_c> make_fade(const process_args_s& a)
{
    const float time = a.time(), delay = a.delay();
    return std::make_unique<fade_c>(a.name, delay, window_end(delay, time),
                                    a.params.get_color("START_COLOR", "STARTCOL", color_c{}),
                                    a.params.get_color("END_COLOR", "ENDCOL", color_c{}));
}

std::unique_ptr<process_c> make_fade_in(const process_args_s& a)
{
    // The same process as FADE with the start colour left at its default; FADE_OUT swaps the two
    // ends.
    const float time = a.time(), delay = a.delay();
    return std::make_unique<fade_c>(a.name, delay, window_end(delay, time), color_c{}, a.color());
}

std::unique_ptr<process_c> make_fade_out(const process_args_s& a)
{
    const float time = a.time(), delay = a.delay();
    return std::make_unique<fade_c>(a.name, delay, window_end(delay, time), a.color(), color_c{});
}

std::unique_ptr<process_c> make_blend(const process_args_s& a)
{
    const float time = a.time(), delay = a.delay();
    return std::make_unique<blend_c>(a.name, delay, window_end(delay, time), a.color(),
                                     a.params.get_float("START_ALPHA", "STARTA", 0.0f),
                                     a.params.get_float("END_ALPHA", "ENDA", 0.0f));
}

std::unique_ptr<process_c> make_flash(const process_args_s& a)
{
    // The window is computed from half of TIME: TIME=4 passes 2 to window_end, unlike the fades
    // and BLEND, which pass the whole value.
    const float time = a.time(), delay = a.delay();
    return std::make_unique<flash_c>(a.name, delay, window_end(delay, time * 0.5f), a.color(),
                                     a.params.get_float("ALPHA_MIN", "AMIN", 0.0f),
                                     a.params.get_float("ALPHA_MAX", "AMAX", 1.0f));
}

std::unique_ptr<process_c> make_starball(const process_args_s& a)
{
    const getcommand_c& p = a.params;
    const vec3_c center = p.get_vec3("CENTER", "C", vec3_c{});
    const float radius_min = p.get_float("RADIUS_MIN", "RMIN", 0.0f);
    const float radius_max = a.float_or("RADIUS_MAX", "RMAX", "RADIUS", "R");
    const color_c color_min = a.color_or("COLOR_MIN", "COLMIN");
    const color_c color_max = a.color_or("COLOR_MAX", "COLMAX");
    // DOT_SIZE sets both ends unless the MIN or MAX name overrides one. DOT_SIZE=0.003 alone gives
    // 0.003 for both; with none of the names the range is 0.001 to 0.005.
    const float dot_min = p.get_float("DOT_SIZE_MIN", "DOTMIN", p.get_float("DOT_SIZE", "DOT", 0.001f));
    const float dot_max = p.get_float("DOT_SIZE_MAX", "DOTMAX", p.get_float("DOT_SIZE", "DOT", 0.005f));
    const int32_t stars = p.get_int("STARS", "S");
    return std::make_unique<starball_c>(a.name, stars, center, radius_min, radius_max, color_min, color_max, dot_min,
                                        dot_max);
}

std::unique_ptr<process_c> make_pixel_map(const process_args_s& a)
{
    const std::string image = pixel_map_c::picture_name(a.params.get_string(3));
    // The short name T means TRANSPARENCY for this kind, so a.time(), which also answers to T,
    // must not be used here.
    const float transparency = a.params.get_float("TRANSPARENCY", "T", 0.0f);
    const bool additive = a.params.get_int("ADDITIVE", "A", 0) != 0;
    return std::make_unique<pixel_map_c>(a.name, a.scene, image.c_str(), additive, transparency);
}

std::unique_ptr<process_c> make_grid(const process_args_s& a)
{
    // The file name is a text of the current command: it is copied before the primitive's reader
    // reads commands of its own.
    const string_c file(a.params.get_string(3));
    // The name is copied for the same reason: it too is a text of the command being read.
    const string_c name(a.name);
    const float fade = a.params.get_float("FADE_WITH_DISTANCE", "FADE", 0.0f);
    const int32_t rows = a.params.get_int("V_GRID", "V");
    const int32_t columns = a.params.get_int("H_GRID", "H");
    return std::make_unique<grid_c>(name.c_str(), a.renderer, a.scene, file.c_str(), columns, rows, fade);
}

// A new kind needs a maker and a row here; both the lookup and the list of kind words are taken
// from this table.
const struct {
    const char* word;
    maker_t make;
} kinds[] = {
    {"MULTIPLY", make_multiply}, {"FADE", make_fade},          {"FADE_IN", make_fade_in},
    {"FADE_OUT", make_fade_out}, {"BLEND", make_blend},        {"FLASH", make_flash},
    {"STARBALL", make_starball}, {"PIXELMAP", make_pixel_map}, {"GRID", make_grid},
};

}  // namespace

std::vector<const char*> process_kind_words() { return table_words(kinds); }

std::unique_ptr<process_c> make_process(const char* name, const char* kind, const getcommand_c& params,
                                        renderer_c& renderer, scene_c& scene)
{
    // An unknown word gives null rather than an error; reader_s::add_process turns that into the
    // fatal message.
    const auto* found = find_word(kinds, kind);
    return found ? found->make({name, params, renderer, scene}) : nullptr;
}
