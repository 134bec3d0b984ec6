// The lighting equation of an element's points, worked out many points at a time: points wait in a
// batch, and each light goes across the whole batch in plain loops over arrays of floats, which the
// compiler turns into vector instructions. Every point gets the same operations in the same order as
// if it were lit alone, so the results do not depend on what else is in the batch.
#pragma once

#include "assets/vertex.h"
#include "math/color.h"
#include "math/vec3.h"

#include <cstdint>
#include <vector>

class camera_c;
class material_c;
class scene_c;

class point_lighter_c {
public:
    // Lights with the material's coefficients, the scene's ambient colour and lights, and the
    // camera's eye, all in the element's own space; `dissolve` fades the separate specular colour.
    point_lighter_c(const material_c& material, const scene_c& scene, const camera_c& camera, float dissolve);
    ~point_lighter_c() { flush(); }
    point_lighter_c(const point_lighter_c&) = delete;
    point_lighter_c& operator=(const point_lighter_c&) = delete;

    // Lights `point` with `normal` into `result`: when the batch is full, or at the latest by flush().
    void add(const vec3_c& point, const vec3_c& normal, shade_s& result)
    {
        px[count] = point.x;
        py[count] = point.y;
        pz[count] = point.z;
        nx[count] = normal.x;
        ny[count] = normal.y;
        nz[count] = normal.z;
        results[count] = &result;
        if (++count == batch)
            light_batch();
    }
    // Lights the points still waiting.
    void flush()
    {
        if (count)
            light_batch();
    }

private:
    static constexpr uint32_t batch = 64;
    // The loops run over a multiple of this many points, so that they need no scalar tail.
    static constexpr uint32_t step = 16;

    // A light with non-zero intensity, as the equation reads it.
    struct light_s {
        color_c color;    // colour × intensity
        vec3_c position;  // point lights
        vec3_c to_light;  // distant and spot lights: the negated direction
        float range;
        bool falloff;
        bool directional;
    };
    // How s raised to the glossiness is found.
    enum class power_e : uint8_t {
        // By squaring and square roots in double precision: the glossiness is a whole number of
        // sixteenths, so its binary digits are few. The float result is within one rounding step
        // of the library's power function, which the other case calls.
        binary,
        library,
    };

    void light_batch();
    // The results of the batch's first `lanes` lanes: the sums under every light, then combined.
    void sum_lights(uint32_t lanes);
    // The sums scaled by the material's coefficients and joined into the colours the results take.
    [[gnu::always_inline]] inline void combine(uint32_t lanes);
    // Adds one light's diffuse and specular terms to every lane below `lanes`.
    [[gnu::always_inline]] inline void add_light(const light_s& light, uint32_t lanes);
    // power[i] := k[i] raised to the glossiness, for every highlighted lane.
    [[gnu::always_inline]] inline void raise(uint32_t lanes);

    // The material's part of the equation.
    color_c ambient;
    color_c color;
    float diffusion;
    float luminosity;
    float specularity;
    float glossiness;
    float fade;  // what the separate specular colour is multiplied by, when it is
    bool use_diffuse;
    bool use_specular;
    bool double_sided;
    bool color_highlights;
    bool color_map;
    bool specular_map;
    power_e power_kind = power_e::library;
    uint32_t whole_power = 0;       // the glossiness's whole part, for the binary power
    uint32_t sixteenths_power = 0;  // and its sixteenths
    vec3_c eye;
    std::vector<light_s> lights;

    uint32_t count = 0;
    shade_s* results[batch];
    // The batch, one array per component: points, normals, sums, and one light's terms.
    alignas(64) float px[batch], py[batch], pz[batch];
    alignas(64) float nx[batch], ny[batch], nz[batch];
    alignas(64) float rx[batch], ry[batch], rz[batch];  // the eye's direction mirrored in the normal
    alignas(64) float dr[batch], dg[batch], db[batch];  // diffuse sums
    alignas(64) float sr[batch], sg[batch], sb[batch];  // specular sums
    alignas(64) float lx[batch], ly[batch], lz[batch];  // towards the light
    alignas(64) float cr[batch], cg[batch], cb[batch];  // the light's colour at the point
    alignas(64) int32_t reached[batch];                 // not cut off by the light's falloff
    alignas(64) int32_t highlighted[batch];             // reached, with the reflection towards the light
    alignas(64) float k[batch];                         // the specular cosine where highlighted
    alignas(64) float power[batch];
    alignas(64) double base[batch], product[batch];
};
