/*
 * Passes commands, frames and advances on to the base class as long as a renderer is set, and
 * builds the screen events that scripts ask for. A frame lets the base class do its drawing first
 * and presents the picture last, while an advance never touches the renderer beyond the null
 * check. Events copy the renderer pointer when they are created, so that renderer must outlive
 * them.
 */
#include "render/renderer_object.h"

#include "demo/demo.h"
#include "render/screen_events.h"

renderer_object_c::renderer_object_c(const char* given_name, gl_window_i* window_)
    : event_owner_c(given_name), window(window_)
{
}

void renderer_object_c::command(demo_c& demo, const char* command, const getcommand_c& params)
{
    if (renderer)
        event_owner_c::command(demo, command, params);
}

bool renderer_object_c::frame(float time)
{
    if (!renderer)
        return false;
    // The result is held until the picture is presented, so the frame in which the last child or
    // event ends is still shown.
    const bool running = event_owner_c::frame(time);
    renderer->end_frame();
    return running;
}

bool renderer_object_c::advance(float time)
{
    if (!renderer)
        return false;
    return event_owner_c::advance(time);
}

size_t renderer_object_c::memory_used() const
{
    if (!renderer)
        return 0;
    return renderer->cache_memory() + event_owner_c::memory_used();
}

void renderer_object_c::dump(std::ostream& out) const
{
    if (!renderer)
        return;
    const size_t cache_bytes = renderer->cache_memory();
    const size_t children_bytes = objects.memory_used();
    const size_t events_bytes = events.memory_used();
    out << "RENDERER Object \"" << name.c_str() << "\" (" << kilobytes(cache_bytes + children_bytes + events_bytes)
        << " kb)\nTexture Cache: " << renderer->cache_count() << " map(s) (" << kilobytes(cache_bytes)
        << " kb)\nObjects: " << objects.count() << " (" << kilobytes(children_bytes)
        << " kb)\nEvents: " << events.count() << " (" << kilobytes(events_bytes) << " kb)\n\n";
    renderer->print_info(out);
    objects.dump_each(out);
    events.dump_each(out);
}

std::unique_ptr<demo_object_c::demo_event_c>
renderer_object_c::create_event(demo_c& demo, const char* event_name, const char* type, const getcommand_c& params)
{
    const bool fade = equal_nocase(type, "FADE");
    const bool fade_in = equal_nocase(type, "FADE_IN");
    const bool fade_out = equal_nocase(type, "FADE_OUT");
    const bool blend = equal_nocase(type, "BLEND");
    const bool flash = equal_nocase(type, "FLASH");
    // An unknown type gives null before any parameter is read.
    if (!fade && !fade_in && !fade_out && !blend && !flash)
        return nullptr;

    // Event times count from the moment of creation: a fade with DELAY 2 and TIME 3 runs from 2 to
    // 5 seconds after it.
    const float time = params.get_float("TIME", "T");
    const float delay = params.get_float("DELAY", "D", 0.0f);
    const float created = demo.now();
    const color_c black{0.0f, 0.0f, 0.0f};
    const color_c white{1.0f, 1.0f, 1.0f};
    if (fade) {
        const color_c from = params.get_color("START_COLOR", "STARTCOL", black);
        const color_c to = params.get_color("END_COLOR", "ENDCOL", black);
        return std::make_unique<fade_event_c>(event_name, created, renderer, delay, delay + time, from, to);
    }
    const color_c color = params.get_color("COLOR", "COL", white);
    // Fades multiply the picture, so with the default white a fade in ends, and a fade out begins,
    // with the picture unchanged.
    if (fade_in)
        return std::make_unique<fade_event_c>(event_name, created, renderer, delay, delay + time, black, color);
    if (fade_out)
        return std::make_unique<fade_event_c>(event_name, created, renderer, delay, delay + time, color, black);
    if (blend) {
        const float start_alpha = params.get_float("START_ALPHA", "STARTA", 0.0f);
        const float end_alpha = params.get_float("END_ALPHA", "ENDA", 0.0f);
        return std::make_unique<blend_event_c>(event_name, created, renderer, delay, delay + time, color, start_alpha,
                                               end_alpha);
    }
    const float alpha_min = params.get_float("ALPHA_MIN", "AMIN", 0.0f);
    const float alpha_max = params.get_float("ALPHA_MAX", "AMAX", 1.0f);
    // The delay marks the peak, and only the falling half lies between start and end. With DELAY 3
    // and TIME 2 the peak is at 3 and the end at 4, while the rise begins at 2; with no delay the
    // rise is lost and the flash opens at its peak.
    return std::make_unique<flash_event_c>(event_name, created, renderer, delay, delay + 0.5f * time, color, alpha_min,
                                           alpha_max);
}
