#include "assets/point_lighter.h"

#include "assets/material.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"

#include <bit>
#include <cmath>

point_lighter_c::point_lighter_c(const material_c& material, const scene_c& scene, const camera_c& camera,
                                 float dissolve)
    : ambient(scene.ambient), color(material.color), diffusion(material.diffusion), luminosity(material.luminosity),
      specularity(material.specularity), glossiness(material.glossiness), fade(1.0f - dissolve),
      use_diffuse(material.diffusion != 0.0f), use_specular(material.specularity != 0.0f && !material.specular_map),
      double_sided(material.has(material_c::double_sided)),
      color_highlights(material.has(material_c::color_highlights)), color_map(material.color_map != nullptr),
      specular_map(material.specular_map != nullptr), eye(camera.eye)
{
    if (dissolve == 0.0f)
        fade = 1.0f;
    // A whole number of sixteenths up to 65536 has at most 21 binary digits, few enough to raise by.
    const float sixteenths = glossiness * 16.0f;
    if (glossiness >= 0.0f && glossiness <= 65536.0f && sixteenths == std::floor(sixteenths)) {
        power_kind = power_e::binary;
        whole_power = static_cast<uint32_t>(glossiness);
        sixteenths_power = static_cast<uint32_t>(sixteenths) & 15u;
    }
    for (const light_c& light : scene.lights)
        if (light.intensity != 0.0f)
            lights.push_back({light.effective_color, light.object_position, -light.object_direction, light.range,
                              (light.light_flags & light_falloff) != 0, light.is_directional()});
}

void point_lighter_c::add_light(const light_s& light, uint32_t lanes)
{
    // The light's colour at each point and whether the falloff reaches it.
    if (light.falloff)
        for (uint32_t i = 0; i < lanes; ++i) {
            const float x = px[i] - light.position.x, y = py[i] - light.position.y, z = pz[i] - light.position.z;
            const float f = 1.0f - std::sqrt(x * x + y * y + z * z) / light.range;
            reached[i] = !(f <= 0.0f);
            cr[i] = light.color.r * f;
            cg[i] = light.color.g * f;
            cb[i] = light.color.b * f;
        }
    else
        for (uint32_t i = 0; i < lanes; ++i) {
            reached[i] = 1;
            cr[i] = light.color.r;
            cg[i] = light.color.g;
            cb[i] = light.color.b;
        }
    // L: towards a point light, against a distant or spot light's direction.
    if (light.directional)
        for (uint32_t i = 0; i < lanes; ++i) {
            lx[i] = light.to_light.x;
            ly[i] = light.to_light.y;
            lz[i] = light.to_light.z;
        }
    else
        for (uint32_t i = 0; i < lanes; ++i) {
            const float x = light.position.x - px[i], y = light.position.y - py[i], z = light.position.z - pz[i];
            const float scale = 1.0f / std::sqrt(x * x + y * y + z * z);
            lx[i] = x * scale;
            ly[i] = y * scale;
            lz[i] = z * scale;
        }
    // The sign of the cosine is dropped by clearing its top bit, for both sides or neither.
    const uint32_t magnitude = double_sided ? 0x7fffffffu : 0xffffffffu;
    if (use_diffuse)
        for (uint32_t i = 0; i < lanes; ++i) {
            const float facing = lx[i] * nx[i] + ly[i] * ny[i] + lz[i] * nz[i];
            const float cosine = std::bit_cast<float>(std::bit_cast<uint32_t>(facing) & magnitude);
            // Adding −0 leaves every value as it was, −0 included: a lane that gets no light keeps its sum.
            const bool adds = reached[i] & (cosine > 0.0f);
            const float r = cr[i] * cosine, g = cg[i] * cosine, b = cb[i] * cosine;
            dr[i] += adds ? r : -0.0f;
            dg[i] += adds ? g : -0.0f;
            db[i] += adds ? b : -0.0f;
        }
    if (!use_specular)
        return;
    for (uint32_t i = 0; i < lanes; ++i) {
        const float cosine = lx[i] * rx[i] + ly[i] * ry[i] + lz[i] * rz[i];
        highlighted[i] = reached[i] & (cosine > 0.0f);
        k[i] = highlighted[i] ? cosine : 0.0f;
    }
    raise(lanes);
    // Coloured highlights multiply by the material's colour; the others by 1, which changes nothing.
    const color_c tint = color_highlights ? color : color_c{1.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < lanes; ++i) {
        const bool adds = highlighted[i];
        const float r = tint.r * cr[i] * power[i], g = tint.g * cg[i] * power[i], b = tint.b * cb[i] * power[i];
        sr[i] += adds ? r : -0.0f;
        sg[i] += adds ? g : -0.0f;
        sb[i] += adds ? b : -0.0f;
    }
}

void point_lighter_c::raise(uint32_t lanes)
{
    if (power_kind == power_e::library) {
        for (uint32_t i = 0; i < lanes; ++i)
            power[i] = highlighted[i] ? std::pow(k[i], glossiness) : 0.0f;
        return;
    }
    // k^(a + b/16) = k^a × the product of k^(1/2^j) over b's binary digits, and k^a by squaring; in
    // double precision the error stays far below a float's rounding step.
    for (uint32_t i = 0; i < lanes; ++i) {
        base[i] = k[i];
        product[i] = 1.0;
    }
    if (sixteenths_power) {
        for (uint32_t bit = 8; bit; bit >>= 1) {
            for (uint32_t i = 0; i < lanes; ++i)
                base[i] = std::sqrt(base[i]);
            if (sixteenths_power & bit)
                for (uint32_t i = 0; i < lanes; ++i)
                    product[i] *= base[i];
        }
        for (uint32_t i = 0; i < lanes; ++i)
            base[i] = k[i];
    }
    for (uint32_t n = whole_power; n; n >>= 1) {
        if (n & 1)
            for (uint32_t i = 0; i < lanes; ++i)
                product[i] *= base[i];
        if (n > 1)
            for (uint32_t i = 0; i < lanes; ++i)
                base[i] *= base[i];
    }
    for (uint32_t i = 0; i < lanes; ++i)
        power[i] = static_cast<float>(product[i]);
}

void point_lighter_c::combine(uint32_t lanes)
{
    if (diffusion != 1.0f)
        for (uint32_t i = 0; i < lanes; ++i) {
            dr[i] = dr[i] * diffusion;
            dg[i] = dg[i] * diffusion;
            db[i] = db[i] * diffusion;
        }
    if (luminosity != 0.0f)
        for (uint32_t i = 0; i < lanes; ++i) {
            dr[i] = dr[i] + luminosity;
            dg[i] = dg[i] + luminosity;
            db[i] = db[i] + luminosity;
        }
    if (!specular_map && specularity != 1.0f)
        for (uint32_t i = 0; i < lanes; ++i) {
            sr[i] = sr[i] * specularity;
            sg[i] = sg[i] * specularity;
            sb[i] = sb[i] * specularity;
        }
    if (color_map) {
        if (use_specular && fade != 1.0f)
            for (uint32_t i = 0; i < lanes; ++i) {
                sr[i] = sr[i] * fade;
                sg[i] = sg[i] * fade;
                sb[i] = sb[i] * fade;
            }
        return;
    }
    for (uint32_t i = 0; i < lanes; ++i) {
        dr[i] = color.r * dr[i];
        dg[i] = color.g * dg[i];
        db[i] = color.b * db[i];
    }
    if (!specular_map)
        for (uint32_t i = 0; i < lanes; ++i) {
            dr[i] = dr[i] + sr[i];
            dg[i] = dg[i] + sg[i];
            db[i] = db[i] + sb[i];
        }
}

// Made for the processor's widest vectors where it has them: one copy for AVX-512, one for AVX2, one
// for the rest. None of them fuses a multiply with an add, so every copy gives the same bits.
[[gnu::target_clones("avx512f", "avx2", "default")]] void point_lighter_c::sum_lights(uint32_t lanes)
{
    for (uint32_t i = 0; i < lanes; ++i) {
        dr[i] = ambient.r;
        dg[i] = ambient.g;
        db[i] = ambient.b;
        sr[i] = sg[i] = sb[i] = 0.0f;
    }
    if (use_specular)
        for (uint32_t i = 0; i < lanes; ++i) {
            // V = normalize(eye − P); R = N × 2(V·N) − V.
            float vx = eye.x - px[i], vy = eye.y - py[i], vz = eye.z - pz[i];
            const float scale = 1.0f / std::sqrt(vx * vx + vy * vy + vz * vz);
            vx = vx * scale;
            vy = vy * scale;
            vz = vz * scale;
            const float twice = 2.0f * (vx * nx[i] + vy * ny[i] + vz * nz[i]);
            rx[i] = nx[i] * twice - vx;
            ry[i] = ny[i] * twice - vy;
            rz[i] = nz[i] * twice - vz;
        }
    for (const light_s& light : lights)
        add_light(light, lanes);
    combine(lanes);
}

void point_lighter_c::light_batch()
{
    // The loops run over whole steps; the lanes past the last point repeat it and are not written back.
    const uint32_t lanes = (count + step - 1) / step * step;
    for (uint32_t i = count; i < lanes; ++i) {
        px[i] = px[count - 1];
        py[i] = py[count - 1];
        pz[i] = pz[count - 1];
        nx[i] = nx[count - 1];
        ny[i] = ny[count - 1];
        nz[i] = nz[count - 1];
    }
    sum_lights(lanes);

    for (uint32_t i = 0; i < count; ++i) {
        shade_s& result = *results[i];
        if (!color_map) {
            result.diffuse = {dr[i], dg[i], db[i]};
            continue;
        }
        if (use_diffuse)
            result.diffuse = {dr[i], dg[i], db[i]};
        if (use_specular)
            result.specular = {sr[i], sg[i], sb[i]};
    }
    count = 0;
}
