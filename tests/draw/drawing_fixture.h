// The GL renderer on a small offscreen surface with a scene and a camera at z = −10 looking along +z:
// the plane z = 0 is on the screen, x to the right, y upwards. Lines and points are drawn whole pixels.
#pragma once

#include "assets/mesh.h"
#include "assets/tri_mesh.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"
#include "tests/assets/mesh_builder.h"
#include "tests/render/offscreen_renderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class drawing_test : public offscreen_video_test {
protected:
    static constexpr int32_t width = 64;
    static constexpr int32_t height = 48;
    static constexpr float camera_distance = 10.0f;

    void SetUp() override
    {
        offscreen_video_test::SetUp();
        if (IsSkipped())
            return;
        render_config_c config;
        config.flags &= ~render_config_c::smoothing;  // lines and points of whole pixels
        renderer = std::make_unique<windowed_gl_renderer_c>(&window, config, 0, 24, 0);
        camera.position = {0, 0, -camera_distance};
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

    // One frame of the scene pass with the given objects at scene time `time`.
    void draw(std::initializer_list<object_c*> objects, const color_c& clear_colour = {0, 0, 0}, float time = 0.0f)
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
            object->advance(scene, camera, time, 0);
            object->prepare(*renderer, scene, camera, time, 0);
        }
        renderer->draw_visible();
    }

    // Where on the plane z = 0 the middle of pixel (x, y) is seen: the camera's pyramid at zoom 3.2
    // on a 4:3 screen.
    static vec3_c on_pixel(int x, int y, float z = 0.0f)
    {
        const float depth = camera_distance + z;
        const float scale_y = 1.0f / 3.2f;
        const float scale_x = scale_y * float(width) / float(height);
        return {(float(2 * x + 1) / width - 1.0f) * depth * scale_x,
                (1.0f - float(2 * y + 1) / height) * depth * scale_y, z};
    }

    offscreen_window_c window{width, height};
    std::unique_ptr<windowed_gl_renderer_c> renderer;
    scene_c scene;
    camera_c camera{"Camera"};
    std::vector<std::unique_ptr<mesh_c>> meshes;
};
