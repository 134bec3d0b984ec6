// The processes that colour the whole picture: fades and multiplies of it, colour blends and
// flashes over it. The time-bound ones draw only inside their window of scene time; a window of no
// length (a TIME that is not a finite positive number) draws nothing.
#pragma once

#include "math/color.h"
#include "scene/process.h"

class fade_c : public process_c {
public:
    fade_c(const char* name, float start_, float end_, const color_c& start_color_, const color_c& end_color_);
    // Multiplies the picture by the colour between the two at this point of the window.
    void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    void dump_info(std::ostream& out) const override;

    float start;
    float end;
    color_c start_color;
    color_c end_color;
};

class multiply_c : public process_c {
public:
    multiply_c(const char* name, const color_c& color_) : process_c(name), color(color_) {}
    void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    void dump_info(std::ostream& out) const override;

    color_c color;
};

class blend_c : public process_c {
public:
    blend_c(const char* name, float start_, float end_, const color_c& color_, float start_alpha_, float end_alpha_);
    // Lays the colour over the picture with alpha (s − start alpha) / (end alpha − start alpha), s the
    // point of the window.
    void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    void dump_info(std::ostream& out) const override;

    float start;
    float end;
    color_c color;
    float start_alpha;
    float end_alpha;
};

class flash_c : public process_c {
public:
    // `start` is the peak; the flash fades in from start − (end − start) and out until `end`.
    flash_c(const char* name, float start_, float end_, const color_c& color_, float alpha_min_, float alpha_max_);
    void apply(renderer_c& renderer, scene_c& scene, camera_c& camera, float time) override;
    void dump_info(std::ostream& out) const override;

    float start;
    float end;
    color_c color;
    float alpha_min;
    float alpha_max;
};

// An end time that makes a window of `duration` seconds from `start`, or of none when the duration
// is not a finite positive number.
float window_end(float start, float duration);
