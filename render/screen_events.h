// The renderer object's timed screen events, which draw over everything its children drew in the
// frame: a fade multiplies the picture by a colour moving between two colours, a blend lays a colour
// over it with a changing alpha, a flash lays a colour over it with an alpha that peaks at one moment.
#pragma once

#include "demo/demo_object.h"
#include "math/color.h"

class renderer_c;

// What the three share: the renderer they draw through and their times, in seconds after the
// event was added.
class screen_event_c : public demo_object_c::demo_event_c {
public:
    screen_event_c(const char* name, float created, renderer_c* renderer, float start, float end);

    // A screen event only draws: advancing it says whether its end has come.
    bool advance(float time) override;

    renderer_c* const renderer;
    const float start;
    const float end;

protected:
    // How far the event is at demo time `time`: 0 at its start, 1 at its end. An event without
    // duration is before its start (−∞) until its start comes, and past its end (+∞) from then on.
    float normalised_time(float time) const;
    // Clamps a time past the end to 1 and says whether the event goes on; sets the whole-screen viewport.
    bool begin_drawing(float& t) const;
};

class fade_event_c : public screen_event_c {
public:
    fade_event_c(const char* name, float created, renderer_c* renderer, float start, float end,
                 const color_c& start_color, const color_c& end_color);

    bool update(float time) override;
    void dump(std::ostream& out) const override;

    const color_c start_color;
    const color_c end_color;
};

class blend_event_c : public screen_event_c {
public:
    blend_event_c(const char* name, float created, renderer_c* renderer, float start, float end, const color_c& color,
                  float start_alpha, float end_alpha);

    bool update(float time) override;
    void dump(std::ostream& out) const override;

    const color_c color;
    const float start_alpha;
    const float end_alpha;
};

class flash_event_c : public screen_event_c {
public:
    // `start` is the moment of the peak.
    flash_event_c(const char* name, float created, renderer_c* renderer, float start, float end, const color_c& color,
                  float alpha_min, float alpha_max);

    bool update(float time) override;
    void dump(std::ostream& out) const override;

    const color_c color;
    const float alpha_min;
    const float alpha_max;
};

// (value − from) / (to − from), the alpha the blend and the flash draw with. When `from` equals `to`
// the quotient is infinite, and the graphics library would clamp its sign: full coverage past `from`,
// nothing up to it. That picture is kept, with finite figures.
float alpha_between(float value, float from, float to);
