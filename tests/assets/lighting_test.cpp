// The lighting equation of one point, and which vertices and faces an element lights.
#include "assets/point_lighter.h"
#include "assets/shading_math.h"
#include "assets/tri_mesh.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "tests/assets/mesh_builder.h"
#include "tests/assets/recording_renderer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// A light placed in the world; with identity object matrices its object-space values are its world ones.
light_c* add_light(scene_c& scene, uint8_t kind, const color_c& color, float intensity, const vec3_c& position,
                   float heading = 0.0f)
{
    auto* light = new light_c("Light");
    light->light_flags = kind | light_diffuse | light_specular;
    light->color = color;
    light->intensity = intensity;
    light->position = position;
    light->rotation.heading = heading;
    light->transform(nullptr);
    light->to_object_space(matrix34_c{}, matrix34_c{});
    scene.lights.append(light);
    return light;
}

class recording_map_c : public map_c {
public:
    std::unique_ptr<map_c> clone() const override { return std::make_unique<recording_map_c>(); }
    void bind() const override {}
    bool has_alpha() const override { return false; }
};

void expect_colour(const color_c& seen, const color_c& expected)
{
    EXPECT_FLOAT_EQ(seen.r, expected.r);
    EXPECT_FLOAT_EQ(seen.g, expected.g);
    EXPECT_FLOAT_EQ(seen.b, expected.b);
}

// The lighting equation of one point as written down, light after light: what the batches must match.
shade_s light_alone(const material_c& m, const scene_c& scene, const camera_c& camera, const vec3_c& p, const vec3_c& n,
                    float dissolve, shade_s result)
{
    const bool use_diffuse = m.diffusion != 0.0f;
    const bool use_specular = m.specularity != 0.0f && !m.specular_map;
    color_c d = scene.ambient;
    color_c s{};
    const vec3_c to_eye = use_specular ? normalize(camera.eye - p) : vec3_c{};
    for (const light_c& light : scene.lights) {
        if (light.intensity == 0.0f)
            continue;
        color_c lc = light.effective_color;
        if (light.light_flags & light_falloff) {
            const float f = 1.0f - length(p - light.object_position) / light.range;
            if (f <= 0.0f)
                continue;
            lc = lc * f;
        }
        const vec3_c l = light.is_directional() ? -light.object_direction : normalize(light.object_position - p);
        if (use_diffuse) {
            float k = dot(l, n);
            if (m.has(material_c::double_sided))
                k = std::fabs(k);
            if (k > 0.0f)
                d = d + lc * k;
        }
        if (use_specular) {
            const vec3_c r = n * (2.0f * dot(to_eye, n)) - to_eye;
            const float k = dot(l, r);
            if (k > 0.0f) {
                const float power = std::pow(k, m.glossiness);
                s = s + (m.has(material_c::color_highlights) ? m.color * lc * power : lc * power);
            }
        }
    }
    if (m.diffusion != 1.0f)
        d = d * m.diffusion;
    if (m.luminosity != 0.0f)
        d = d + m.luminosity;
    if (!m.specular_map && m.specularity != 1.0f)
        s = s * m.specularity;
    if (m.color_map) {
        if (use_diffuse)
            result.diffuse = d;
        if (use_specular)
            result.specular = dissolve == 0.0f ? s : s * (1.0f - dissolve);
    } else {
        result.diffuse = m.color * d;
        if (!m.specular_map)
            result.diffuse = result.diffuse + s;
    }
    return result;
}

// How many floats lie between a and b.
int64_t float_steps(float a, float b)
{
    const auto ordered = [](float x) {
        const int32_t bits = std::bit_cast<int32_t>(x);
        return bits < 0 ? int64_t(INT32_MIN) - bits : int64_t(bits);
    };
    return std::abs(ordered(a) - ordered(b));
}

}  // namespace

TEST(lighting, a_point_under_each_kind_of_light)
{
    const vec3_c up{0, 0, -1};  // the surface faces the camera and the lights at negative z
    struct case_s {
        const char* what;
        uint8_t kind;
        vec3_c light_position;
        bool falloff;
        float range;
        uint8_t material_flags;
        vec3_c normal;
        color_c diffuse;
    };
    const color_c base{0.8f, 0.4f, 0.2f};
    const case_s cases[] = {
        {"distant light straight on: colour × diffusion",
         light_distant,
         {0, 0, -5},
         false,
         0,
         0,
         up,
         {0.4f, 0.2f, 0.1f}},
        {"point light straight on", light_point, {0, 0, -5}, false, 0, 0, up, {0.4f, 0.2f, 0.1f}},
        {"point light at 60°: cosine one half",
         light_point,
         {0, std::sqrt(3.0f), -1},
         false,
         0,
         0,
         up,
         {0.2f, 0.1f, 0.05f}},
        {"falloff at half the range halves the light", light_point, {0, 0, -5}, true, 10, 0, up, {0.2f, 0.1f, 0.05f}},
        {"falloff at the range: nothing", light_point, {0, 0, -5}, true, 5, 0, up, {0, 0, 0}},
        {"lit from behind: nothing", light_point, {0, 0, -5}, false, 0, 0, {0, 0, 1}, {0, 0, 0}},
        {"double sided: lit from behind as from the front",
         light_point,
         {0, 0, -5},
         false,
         0,
         material_c::double_sided,
         {0, 0, 1},
         {0.4f, 0.2f, 0.1f}},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        scene_c scene;
        light_c* light = add_light(scene, c.kind, {1, 1, 1}, 1.0f, c.light_position);
        if (c.falloff) {
            light->light_flags |= light_falloff;
            light->range = c.range;
        }
        camera_c camera;
        camera.eye = {0, 0, -10};
        material_c material;
        material.color = base;
        material.diffusion = 0.5f;
        material.flags = c.material_flags;
        const tri_mesh_c element("Surface", material);
        shade_s shade;
        element.light_point(scene, camera, {0, 0, 0}, c.normal, 0.0f, shade);
        expect_colour(shade.diffuse, c.diffuse);
    }
}

TEST(lighting, ambient_luminosity_and_specular_add_up)
{
    scene_c scene;
    scene.ambient = {0.25f, 0.25f, 0.25f};
    add_light(scene, light_point, {1.0f, 0.5f, 0.0f}, 2.0f, {0, 0, -5});
    camera_c camera;
    camera.eye = {0, 0, -10};  // eye, light and normal in line: the reflection is at its peak
    material_c material;
    material.color = {0.5f, 0.5f, 0.5f};
    material.diffusion = 0.5f;
    material.luminosity = 0.1f;
    material.specularity = 0.5f;
    material.glossiness = 8.0f;
    tri_mesh_c element("Surface", material);
    shade_s shade;
    shade.specular = {7, 7, 7};
    element.light_point(scene, camera, {0, 0, 0}, {0, 0, -1}, 0.0f, shade);
    // D = (ambient + light) × diffusion + luminosity; S = light × specularity; diffuse = colour × D + S.
    expect_colour(shade.diffuse, {0.5f * (2.25f * 0.5f + 0.1f) + 1.0f, 0.5f * (1.25f * 0.5f + 0.1f) + 0.5f,
                                  0.5f * (0.25f * 0.5f + 0.1f)});
    expect_colour(shade.specular, {7, 7, 7});  // without a colour map the specular colour is not written

    element.flags = material_c::color_highlights;
    element.light_point(scene, camera, {0, 0, 0}, {0, 0, -1}, 0.0f, shade);
    EXPECT_FLOAT_EQ(shade.diffuse.r, 0.5f * (2.25f * 0.5f + 0.1f) + 0.5f);

    // With a colour map the texture gives the colour: diffuse is D, the specular colour is apart and
    // fades with the object's dissolve.
    element.flags = 0;
    element.color_map = std::make_unique<recording_map_c>();
    element.light_point(scene, camera, {0, 0, 0}, {0, 0, -1}, 0.5f, shade);
    expect_colour(shade.diffuse, {2.25f * 0.5f + 0.1f, 1.25f * 0.5f + 0.1f, 0.25f * 0.5f + 0.1f});
    expect_colour(shade.specular, {0.5f, 0.25f, 0.0f});

    // No diffusion with a colour map leaves the diffuse colour as it was.
    element.diffusion = 0.0f;
    shade.diffuse = {3, 3, 3};
    element.light_point(scene, camera, {0, 0, 0}, {0, 0, -1}, 0.0f, shade);
    expect_colour(shade.diffuse, {3, 3, 3});
}

TEST(lighting, a_single_sided_element_lights_only_what_faces_the_eye)
{
    mesh_c mesh("Pair");
    set_points(mesh, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}});
    material_c material;
    material.color = {1, 1, 1};
    material.diffusion = 1.0f;
    // The first triangle faces −z (towards the eye), the second +z.
    tri_mesh_c* element = add_triangles(mesh, "Surface", material, {{0}, {1}, {2}, {3}, {4}, {5}});
    mesh.add_element(element);
    mesh.finish_load();

    scene_c scene;
    add_light(scene, light_distant, {1, 1, 1}, 1.0f, {0, 0, -5});
    camera_c camera;
    camera.eye = {0, 0, -10};
    element->triangles[1].shade.diffuse = {9, 9, 9};
    const int32_t stamp = 42;
    EXPECT_EQ(element->select_visible(camera, stamp), 1u);
    EXPECT_EQ(element->front_list[0], &element->triangles[0]);
    element->light(scene, camera, stamp, 0.0f);
    expect_colour(element->triangles[0].shade.diffuse, {1, 1, 1});
    expect_colour(element->triangles[1].shade.diffuse, {9, 9, 9});  // facing away: neither drawn nor lit
    EXPECT_EQ(element->triangles[0].vertex[0]->stamp, stamp);
    EXPECT_EQ(element->triangles[1].vertex[0]->stamp, 0);

    // Double sided: every face in one of the lists, lit from both sides.
    element->flags = material_c::double_sided;
    EXPECT_EQ(element->select_visible(camera, stamp + 1), 2u);
    EXPECT_EQ(element->back_count, 1u);
    element->light(scene, camera, stamp + 1, 0.0f);
    expect_colour(element->triangles[1].shade.diffuse, {1, 1, 1});

    recording_renderer_c renderer;
    element->draw(renderer, false);
    element->draw(renderer, true);
    ASSERT_EQ(renderer.batches.size(), 4u);
    EXPECT_EQ(renderer.batches[0][0], &element->triangles[0]);  // opaque: front faces first
    EXPECT_EQ(renderer.batches[2][0], &element->triangles[1]);  // translucent: back faces first
}

// Many points lit in batches against the equation applied to each point alone. Without a highlight,
// or with a glossiness that is not a whole number of sixteenths, the operations are the same and so
// are the bits; a whole number of sixteenths is raised to by squaring and square roots, which may
// differ from the library's power function by one rounding step of the highlight.
TEST(lighting, batches_match_the_equation_point_by_point)
{
    struct case_s {
        const char* what;
        uint8_t kind;
        bool falloff;
        float specularity;
        float glossiness;
        uint8_t material_flags;
        bool color_map;
        int64_t steps;  // the largest difference allowed, in floats
    };
    const case_s cases[] = {
        {"point lights, diffuse only", light_point, false, 0.0f, 0.0f, 0, false, 0},
        {"point lights with falloff, double sided", light_point, true, 0.0f, 0.0f, material_c::double_sided, false, 0},
        {"distant lights, highlight to a whole power", light_distant, false, 0.5f, 16.0f, 0, false, 1},
        {"spot lights with falloff, highlight to sixteenths", light_spot, true, 0.7f, 8.1875f, 0, false, 1},
        {"point lights, coloured highlight to the power 0", light_point, false, 1.0f, 0.0f,
         material_c::color_highlights, false, 0},
        {"point lights with falloff, highlight to any power", light_point, true, 0.5f, 6.6000004f, 0, false, 0},
        {"colour map: the highlight apart, faded", light_point, true, 0.5f, 128.0f, 0, true, 1},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        scene_c scene;
        scene.ambient = {0.1f, 0.05f, 0.0f};
        for (int i = 0; i < 5; ++i) {
            light_c* light =
                add_light(scene, c.kind, {1.0f, 0.8f, 0.6f}, i == 3 ? 0.0f : 0.4f,
                          {coordinate(random), coordinate(random), coordinate(random)}, coordinate(random));
            if (c.falloff) {
                light->light_flags |= light_falloff;
                light->range = i == 4 ? 0.0f : 15.0f;  // a range of 0 reaches nothing
            }
        }
        camera_c camera;
        camera.eye = {0, 0, -30};
        material_c material;
        material.color = {0.9f, 0.6f, 0.3f};
        material.diffusion = 0.8f;
        material.luminosity = 0.05f;
        material.specularity = c.specularity;
        material.glossiness = c.glossiness;
        material.flags = c.material_flags;
        if (c.color_map)
            material.color_map = std::make_unique<recording_map_c>();
        const float dissolve = c.color_map ? 0.25f : 0.0f;

        // Two full batches and part of a third.
        std::vector<vec3_c> points(150), normals(150);
        std::vector<shade_s> shades(150);
        for (size_t i = 0; i < points.size(); ++i) {
            points[i] = {coordinate(random), coordinate(random), coordinate(random)};
            normals[i] = normalize({coordinate(random), coordinate(random), coordinate(random)});
        }
        {
            point_lighter_c lighter(material, scene, camera, dissolve);
            for (size_t i = 0; i < points.size(); ++i)
                lighter.add(points[i], normals[i], shades[i]);
        }
        int64_t largest = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            const shade_s alone = light_alone(material, scene, camera, points[i], normals[i], dissolve, shade_s{});
            for (const auto& [seen, expected] :
                 {std::pair{shades[i].diffuse, alone.diffuse}, std::pair{shades[i].specular, alone.specular}})
                for (const auto& [a, b] :
                     {std::pair{seen.r, expected.r}, std::pair{seen.g, expected.g}, std::pair{seen.b, expected.b}})
                    largest = std::max(largest, float_steps(a, b));
        }
        EXPECT_LE(largest, c.steps);
    }
}
