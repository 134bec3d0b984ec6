/*
 * Turns scene time into one multiply or blend of the whole screen. The time-bound processes map
 * the time to a point of their window with window_point, return without drawing when it is out of
 * range, and otherwise hand the renderer a single colour. Applying a process changes none of its
 * fields, so the result depends on the time passed in and not on earlier frames.
 */
#include "scene/screen_processes.h"

#include "render/renderer.h"
#include "render/screen_events.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace {

std::ostream& operator<<(std::ostream& out, const color_c& color)
{
    return out << color.r << ' ' << color.g << ' ' << color.b;
}

// Where `time` lies in the window: 0 at its start, 1 at its end. A window of no length has no inside:
// the answer is infinite, negative before it, positive from its start on.
float window_point(float time, float start, float end)
{
    // Handled apart because the division below would give 0/0, a NaN, at time == start. Either
    // infinity fails the range tests of the callers, so an empty window draws nothing.
    if (end == start)
        return time < start ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    // Not clamped: in a window from 2 to 4, time 1 gives -0.5 and time 5 gives 1.5. The callers
    // reject what they don't want, and flash_c needs the negative side.
    return (time - start) / (end - start);
}

}  // namespace

float window_end(float start, float duration)
{
    // Infinity would pass the test for > 0, hence the finite test as well. From start 3, a
    // duration of 2 gives 5, while -1, 0 or NaN gives 3, the empty window.
    return std::isfinite(duration) && duration > 0.0f ? start + duration : start;
}

fade_c::fade_c(const char* name, float start_, float end_, const color_c& start_color_, const color_c& end_color_)
    : process_c(name), start(start_), end(end_), start_color(start_color_), end_color(end_color_)
{
}

void fade_c::apply(renderer_c& renderer, scene_c&, camera_c&, float time)
{
    const float s = window_point(time, start, end);
    // Negated rather than written as two outside tests, so that a NaN point is rejected too. Both
    // ends of the window still draw.
    if (!(s >= 0.0f && s <= 1.0f))
        return;
    // In a window from 2 to 4, time 2.5 gives s = 0.25: a quarter of the end colour and three
    // quarters of the start colour.
    const float u = 1.0f - s;
    renderer.multiply_screen({s * end_color.r + u * start_color.r, s * end_color.g + u * start_color.g,
                              s * end_color.b + u * start_color.b});
}

void fade_c::dump_info(std::ostream& out) const
{
    out << "FADE \"" << name.c_str() << "\"\nStart Time: " << start << "\nEnd Time: " << end
        << "\nStart Color: " << start_color << "\nEnd Color: " << end_color << '\n';
}

void multiply_c::apply(renderer_c& renderer, scene_c&, camera_c&, float) { renderer.multiply_screen(color); }

void multiply_c::dump_info(std::ostream& out) const
{
    out << "MULTIPLY \"" << name.c_str() << "\"\nColor: " << color << '\n';
}

blend_c::blend_c(const char* name, float start_, float end_, const color_c& color_, float start_alpha_,
                 float end_alpha_)
    : process_c(name), start(start_), end(end_), color(color_), start_alpha(start_alpha_), end_alpha(end_alpha_)
{
}

void blend_c::apply(renderer_c& renderer, scene_c&, camera_c&, float time)
{
    const float s = window_point(time, start, end);
    if (!(s >= 0.0f && s <= 1.0f))
        return;
    renderer.blend_screen(color, alpha_between(s, start_alpha, end_alpha));
}

void blend_c::dump_info(std::ostream& out) const
{
    out << "BLEND \"" << name.c_str() << "\"\nStart Time: " << start << "\nEnd Time: " << end << "\nColor: " << color
        << "\nStart Alpha: " << start_alpha << "\nEnd Alpha: " << end_alpha << '\n';
}

flash_c::flash_c(const char* name, float start_, float end_, const color_c& color_, float alpha_min_, float alpha_max_)
    : process_c(name), start(start_), end(end_), color(color_), alpha_min(alpha_min_), alpha_max(alpha_max_)
{
}

void flash_c::apply(renderer_c& renderer, scene_c&, camera_c&, float time)
{
    const float c = window_point(time, start, end);
    // Reaching back to -1 mirrors the window before its start: with start 10 and end 12, the flash
    // draws from 8 to 12.
    if (!(c >= -1.0f && c <= 1.0f))
        return;
    // The absolute value folds both sides onto the peak, so times 9 and 11 of that flash both pass
    // 0.5. The maximum goes first because the folded point is 0 at the peak.
    renderer.blend_screen(color, alpha_between(std::fabs(c), alpha_max, alpha_min));
}

void flash_c::dump_info(std::ostream& out) const
{
    out << "FLASH \"" << name.c_str() << "\"\nFlash Time: " << start << "\nEnd Time: " << end << "\nColor: " << color
        << "\nMinimum Alpha: " << alpha_min << "\nMaximum Alpha: " << alpha_max << '\n';
}
