/*
 * Draws timed colour effects over the finished picture. Each update turns demo time into a
 * position on the event's own scale, returns early while the event has not begun, and otherwise
 * clamps the position, sets the viewport and makes one drawing call on the renderer. The result of
 * an update or an advance is true while the event goes on.
 */
#include "render/screen_events.h"

#include "render/renderer.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace {

const float whole_screen[4] = {0.0f, 0.0f, 1.0f, 1.0f};

std::ostream& operator<<(std::ostream& out, const color_c& color)
{
    return out << color.r << ' ' << color.g << ' ' << color.b;
}

}  // namespace

// The result is not held within 0 to 1: from 0 to 0.5, a value of 0.25 gives 0.5 but a value of 1
// gives 2.
float alpha_between(float value, float from, float to)
{
    if (from == to)
        return value > from ? 1.0f : 0.0f;
    return (value - from) / (to - from);
}

screen_event_c::screen_event_c(const char* given_name, float created_, renderer_c* renderer_, float start_, float end_)
    : demo_event_c(given_name, created_), renderer(renderer_), start(start_),
      // A duration that is not a finite positive number (negative, infinite, not a number) would
      // keep the event, and the demo with it, running for ever: it counts as none.
      end(std::isfinite(end_ - start_) && end_ - start_ > 0.0f ? end_ : start_)
{
}

float screen_event_c::normalised_time(float time) const
{
    const float elapsed = time - created - start;
    // Handled apart because the division below would give 0 / 0 at the very start. The infinities
    // still compare correctly with the limits the callers test.
    if (end == start)
        return elapsed < 0.0f ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return elapsed / (end - start);
}

// Exactly 1 still counts as running; the event ends only once its time is past the end.
bool screen_event_c::advance(float time) { return !(normalised_time(time) > 1.0f); }

bool screen_event_c::begin_drawing(float& t) const
{
    bool running = true;
    // The last drawing uses exactly the end state, however late the frame comes. An event without
    // duration arrives here with +∞ and so draws its end state once.
    if (t > 1.0f) {
        t = 1.0f;
        running = false;
    }
    renderer->set_viewport_rect(whole_screen);
    return running;
}

fade_event_c::fade_event_c(const char* given_name, float created_, renderer_c* renderer_, float start_, float end_,
                           const color_c& start_color_, const color_c& end_color_)
    : screen_event_c(given_name, created_, renderer_, start_, end_), start_color(start_color_), end_color(end_color_)
{
}

bool fade_event_c::update(float time)
{
    float t = normalised_time(time);
    // Nothing is drawn before the start, so a delayed fade from black leaves the picture at full
    // brightness until then.
    if (t < 0.0f)
        return true;
    const bool running = begin_drawing(t);
    const float u = 1.0f - t;
    renderer->multiply_screen({start_color.r * u + end_color.r * t, start_color.g * u + end_color.g * t,
                               start_color.b * u + end_color.b * t});
    return running;
}

void fade_event_c::dump(std::ostream& out) const
{
    out << "RENDERER.FADE Event \"" << name.c_str() << "\"\nRelative Start Time: " << start
        << "\nRelative End Time: " << end << "\nStart Color: " << start_color << "\nEnd Color: " << end_color << '\n';
}

blend_event_c::blend_event_c(const char* given_name, float created_, renderer_c* renderer_, float start_, float end_,
                             const color_c& color_, float start_alpha_, float end_alpha_)
    : screen_event_c(given_name, created_, renderer_, start_, end_), color(color_), start_alpha(start_alpha_),
      end_alpha(end_alpha_)
{
}

bool blend_event_c::update(float time)
{
    float t = normalised_time(time);
    if (t < 0.0f)
        return true;
    const bool running = begin_drawing(t);
    // The two alphas serve as the positions in time where the drawn alpha is 0 and 1: with 0.25
    // and 0.75, it is 0.5 halfway through.
    renderer->blend_screen(color, alpha_between(t, start_alpha, end_alpha));
    return running;
}

void blend_event_c::dump(std::ostream& out) const
{
    out << "RENDERER.BLEND Event \"" << name.c_str() << "\"\nRelative Start Time: " << start
        << "\nRelative End Time: " << end << "\nColor: " << color << "\nStart Alpha: " << start_alpha
        << "\nEnd Alpha: " << end_alpha << '\n';
}

flash_event_c::flash_event_c(const char* given_name, float created_, renderer_c* renderer_, float start_, float end_,
                             const color_c& color_, float alpha_min_, float alpha_max_)
    : screen_event_c(given_name, created_, renderer_, start_, end_), color(color_), alpha_min(alpha_min_),
      alpha_max(alpha_max_)
{
}

bool flash_event_c::update(float time)
{
    float t = normalised_time(time);
    // The scale is 0 at the peak, so the rise takes the stretch from −1 to 0, as long as the fall.
    if (t < -1.0f)
        return true;
    const bool running = begin_drawing(t);
    // The distance from the peak makes rise and fall mirror each other. With a maximum of 1 and a
    // minimum of 0 the alpha is 1 at the peak and 0.5 at −0.5 and 0.5.
    renderer->blend_screen(color, alpha_between(std::fabs(t), alpha_max, alpha_min));
    return running;
}

void flash_event_c::dump(std::ostream& out) const
{
    out << "RENDERER.FLASH Event \"" << name.c_str() << "\"\nRelative Flash Time: " << start
        << "\nRelative End Time: " << end << "\nColor: " << color << "\nMinimum Alpha: " << alpha_min
        << "\nMaximum Alpha: " << alpha_max << '\n';
}
