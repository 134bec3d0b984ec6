// What a lens flare's picture is drawn from: 21 four-byte words in a fixed order, copied by value. The
// texture cache prints the words in this order into the flare texture's key, so two definitions with
// equal words share one picture. Colours are packed 0x00RRGGBB; a new definition holds the defaults.
#pragma once

#include <cstdint>
#include <numbers>

// Rays and streaks a flare definition may ask for of each kind; larger counts are cut to it.
constexpr uint32_t flare_ray_limit = 1024;
// The side of the largest flare picture, in pixels: a larger size is refused where it is read.
constexpr int32_t flare_map_limit = 2048;

struct flare_def_s {
    uint32_t color = 0;       // main colour; 0 = no glow, no rays, no streaks
    float size = 1.0f;        // overall scale; 0 = a black picture
    uint32_t glow_color = 0;  // hue of the glow's rim; 0 = the main colour's
    float glow_size = 2.0f;   // glow radius in half-diagonals
    float glow_power = 16.0f;
    uint32_t ring_color = 0x280A05;  // 0 = no ring
    float ring_size = 0.22f;
    float ring_thickness = 0.02f;
    float rotation_angle = std::numbers::pi_v<float> / 2.0f;  // radians: the first primary ray's direction
    uint32_t primary_count = 0;
    float primary_size = 1.0f;
    float primary_thickness = 0.07f;
    float primary_intensity = 0.18f;
    uint32_t secondary_count = 0;
    float secondary_size = 0.5f;
    float secondary_thickness = 0.07f;
    float secondary_intensity = 0.1f;
    uint32_t streak_count = 0;
    float streak_size = 1.0f;
    float streak_thickness = 1.0f / 60.0f;
    float streak_intensity = 0.03f;
};

static_assert(sizeof(flare_def_s) == 21 * 4, "a flare definition is 21 words");
