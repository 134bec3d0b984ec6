// Meshes drawn by the GL renderer offscreen and read back: material colours, lighting, translucency,
// back faces, textures, lines, and no redundant state change between elements of one material.
#include "assets/mesh.h"
#include "assets/tri_mesh.h"
#include "assets/wire_mesh.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "tests/assets/mesh_builder.h"
#include "tests/render/gl_call_counter.h"
#include "tests/render/offscreen_renderer.h"

#include <gtest/gtest.h>

namespace {

// A camera at z = −10 looking along +z: the plane z = 0 is on the screen, x to the right, y upwards.
class mesh_drawing : public offscreen_video_test {
protected:
    static constexpr int32_t width = 64;
    static constexpr int32_t height = 48;

    void SetUp() override
    {
        offscreen_video_test::SetUp();
        if (IsSkipped())
            return;
        render_config_c config;
        config.flags &= ~render_config_c::smoothing;  // lines and points of whole pixels
        renderer = std::make_unique<windowed_gl_renderer_c>(&window, config, 0, 24, 0);
        camera.position = {0, 0, -10};
    }
    void TearDown() override
    {
        meshes.clear();
        renderer.reset();
    }

    rgb_s pixel(int x, int y) const
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    // A square of side 2 around the origin in the plane z = 0; its front faces the camera unless
    // `facing_away`. Texture coordinates run from (0, 0) at the top left to (1, 1) at the bottom right.
    mesh_c& square(const material_c& material, bool facing_away = false, int elements = 1)
    {
        auto mesh = std::make_unique<mesh_c>("Square");
        set_points(*mesh, {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}});
        std::vector<corner_s> corners = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {1, 1, 0}, {3, 1, 1}, {2, 0, 1}};
        if (facing_away)
            corners = {{0, 0, 0}, {2, 0, 1}, {1, 1, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}};
        for (int i = 0; i < elements; ++i) {
            tri_mesh_c* element = add_triangles(*mesh, "Surface", material, corners);
            element->compact_vertices();
            element->compute_normals();
            mesh->add_element(element);
        }
        mesh->finish_load();
        meshes.push_back(std::move(mesh));
        return *meshes.back();
    }

    light_c& distant_light()
    {
        auto* light = new light_c("Sun");
        light->light_flags = light_distant | light_diffuse | light_specular;
        light->color = {1, 1, 1};
        light->intensity = 1.0f;
        scene.lights.append(light);
        return *light;
    }

    // One frame of the scene pass with the given objects.
    void draw(std::initializer_list<object_c*> objects, const color_c& clear_colour = {0, 0, 0})
    {
        renderer->clear(clear_colour, true, true, false);
        const float full[4] = {0, 0, 1, 1};
        renderer->set_viewport_rect(full);
        for (light_c& light : scene.lights)
            light.transform(nullptr);
        camera.transform();
        renderer->begin_scene(&scene, &camera);
        camera.set_projection(*renderer);
        for (object_c* object : objects) {
            object->transform(nullptr);
            object->prepare(*renderer, scene, camera, 0.0f, 0);
        }
        renderer->draw_visible();
    }

    offscreen_window_c window{width, height};
    std::unique_ptr<windowed_gl_renderer_c> renderer;
    scene_c scene;
    camera_c camera{"Camera"};
    std::vector<std::unique_ptr<mesh_c>> meshes;
};

const rgb_s clear_blue{0, 0, 255};

void expect_near(const rgb_s& seen, const rgb_s& expected)
{
    EXPECT_NEAR(seen.r, expected.r, 1) << seen;
    EXPECT_NEAR(seen.g, expected.g, 1) << seen;
    EXPECT_NEAR(seen.b, expected.b, 1) << seen;
}

} // namespace

TEST_F(mesh_drawing, an_unlit_material_draws_its_colour_whatever_its_luminosity)
{
    material_c material;
    material.color = {0.2f, 0.6f, 1.0f};
    material.luminosity = 0.5f;
    material.diffusion = 1.0f;
    mesh_c& mesh = square(material);
    mesh.flags &= ~object_lit;
    distant_light();
    draw({&mesh}, {0, 0, 0});
    EXPECT_EQ(pixel(32, 24), (rgb_s{channel(0.2f), channel(0.6f), 255}));
    EXPECT_EQ(pixel(1, 1), (rgb_s{0, 0, 0}));  // outside the square
}

TEST_F(mesh_drawing, a_lit_material_under_a_distant_light_straight_on_is_colour_times_diffusion)
{
    material_c material;
    material.color = {0.8f, 0.4f, 0.2f};
    material.diffusion = 0.5f;
    distant_light();
    for (uint8_t flags : {uint8_t(0), uint8_t(material_c::smoothing)}) {
        SCOPED_TRACE(flags ? "per vertex" : "per face");
        material.flags = flags;
        mesh_c& mesh = square(material);
        draw({&mesh});
        expect_near(pixel(32, 24), {channel(0.4f), channel(0.2f), channel(0.1f)});
    }
}

TEST_F(mesh_drawing, a_translucent_material_blends_over_the_clear_colour)
{
    material_c material;
    material.color = {1.0f, 0.0f, 0.0f};
    material.transparency = 0.25f;
    mesh_c& mesh = square(material);
    mesh.flags &= ~object_lit;
    ASSERT_EQ(mesh.translucent_elements.count(), 1);
    draw({&mesh}, {0, 0, 1});
    expect_near(pixel(32, 24), {channel(0.75f), 0, channel(0.25f)});

    mesh.dissolve = 0.5f;  // alpha (1 − dissolve) × (1 − transparency)
    draw({&mesh}, {0, 0, 1});
    expect_near(pixel(32, 24), {channel(0.375f), 0, channel(0.625f)});
}

TEST_F(mesh_drawing, back_faces_show_only_on_double_sided_materials)
{
    material_c material;
    material.color = {1.0f, 1.0f, 0.0f};
    mesh_c& single = square(material, true);
    single.flags &= ~object_lit;
    draw({&single}, {0, 0, 1});
    EXPECT_EQ(pixel(32, 24), clear_blue);

    material.flags = material_c::double_sided;
    mesh_c& both = square(material, true);
    both.flags &= ~object_lit;
    draw({&both}, {0, 0, 1});
    EXPECT_EQ(pixel(32, 24), (rgb_s{255, 255, 0}));
}

TEST_F(mesh_drawing, a_textured_square_shows_the_texels)
{
    image_c image(2, 2, -24);
    const uint8_t texels[2][6] = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
    for (int y = 0; y < 2; ++y)
        std::copy(texels[y], texels[y] + 6, image.row(y));
    material_c material;
    material.color_map = renderer->texture_from_image("Quadrants", image, false, false, true);
    mesh_c& mesh = square(material);
    mesh.flags &= ~object_lit;
    draw({&mesh});
    EXPECT_EQ(pixel(28, 20), (rgb_s{255, 0, 0}));    // top left
    EXPECT_EQ(pixel(36, 20), (rgb_s{0, 255, 0}));    // top right
    EXPECT_EQ(pixel(28, 28), (rgb_s{0, 0, 255}));    // bottom left
    EXPECT_EQ(pixel(36, 28), (rgb_s{255, 255, 255})); // bottom right
}

TEST_F(mesh_drawing, a_line_lands_on_its_row)
{
    // The middle of pixel row 12 seen through the camera: y = (1 − 25/48) × 10 / zoom.
    const float y = (1.0f - 25.0f / 48.0f) * 10.0f / 3.2f;
    auto mesh = std::make_unique<mesh_c>("Line");
    set_points(*mesh, {{-1, y, 0}, {1, y, 0}});
    material_c material;
    material.color = {0.0f, 1.0f, 0.0f};
    auto* lines = new wire_mesh_c("Wire", material);
    lines->allocate_vertices(2);
    lines->allocate_lines(1);
    lines->vertices[0].point = &mesh->points[0];
    lines->vertices[1].point = &mesh->points[1];
    lines->lines[0].vertex[0] = &lines->vertices[0];
    lines->lines[0].vertex[1] = &lines->vertices[1];
    lines->compute_normals();
    mesh->add_element(lines);
    mesh->finish_load();
    mesh->flags &= ~object_lit;
    draw({mesh.get()});
    EXPECT_EQ(pixel(32, 12), (rgb_s{0, 255, 0}));
    EXPECT_EQ(pixel(32, 11), (rgb_s{0, 0, 0}));
    EXPECT_EQ(pixel(32, 13), (rgb_s{0, 0, 0}));
}

TEST_F(mesh_drawing, two_elements_of_one_material_change_no_state_between_them)
{
    image_c image(2, 2, -24);
    std::fill(image.row(0), image.row(0) + 6, 128);
    std::fill(image.row(1), image.row(1) + 6, 128);
    material_c material;
    material.color_map = renderer->texture_from_image("Grey", image, false, false, false);
    material.diffusion = 1.0f;
    material.flags = material_c::smoothing;
    distant_light();
    mesh_c& mesh = square(material, false, 2);
    draw({&mesh});
    ASSERT_EQ(mesh.opaque_elements.count(), 2);

    renderer->begin_object(&mesh);
    mesh.opaque_elements.first()->draw(*renderer, false);
    reset_gl_calls();
    mesh.opaque_elements.last()->draw(*renderer, false);
    EXPECT_EQ(gl_calls(), (std::map<std::string, int>{{"glBegin", 1}}));
}
