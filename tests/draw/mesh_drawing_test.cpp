// Meshes drawn by the GL renderer offscreen and read back: material colours, lighting, translucency,
// back faces, textures, lines, no redundant state change between elements of one material, and a
// 3D Studio spot lighting what it aims at.
#include "assets/wire_mesh.h"
#include "fshell/source.h"
#include "render/image/image.h"
#include "render/static_map.h"
#include "scene/flare.h"
#include "stage/stage_loader.h"
#include "tests/assets/studio_bytes.h"
#include "tests/draw/drawing_fixture.h"
#include "tests/render/gl_call_counter.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using mesh_drawing = drawing_test;

const rgb_s clear_blue{0, 0, 255};

// Allows one step of 255 in each channel, as blending and lighting may round differently from one
// GL implementation to another.
void expect_near(const rgb_s& seen, const rgb_s& expected)
{
    EXPECT_NEAR(seen.r, expected.r, 1) << seen;
    EXPECT_NEAR(seen.g, expected.g, 1) << seen;
    EXPECT_NEAR(seen.b, expected.b, 1) << seen;
}

}  // namespace

TEST_F(mesh_drawing, an_unlit_material_draws_its_colour_whatever_its_luminosity)
{
    material_c material;
    material.color = {0.2f, 0.6f, 1.0f};
    material.luminosity = 0.5f;
    material.diffusion = 1.0f;
    mesh_c& mesh = square(material);
    // Without this flag the mesh is left out of the lighting, so neither the light nor the
    // luminosity of 0.5 may change the colour.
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
        // Set before `square` builds the mesh, because an element holds its own copy of the
        // material and would not see a later change.
        material.flags = flags;
        mesh_c& mesh = square(material);
        draw({&mesh});
        // Each channel is halved by the diffusion: 0.8, 0.4 and 0.2 become 0.4, 0.2 and 0.1. With
        // the light straight on, the cosine is 1 and shading per face or per vertex must agree.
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
    // The material's transparency alone must have put the element in the translucent list.
    ASSERT_EQ(mesh.translucent_elements.count(), 1);
    draw({&mesh}, {0, 0, 1});
    // Alpha is 1 − 0.25, so 0.75 of the red lies over 0.25 of the blue behind it.
    expect_near(pixel(32, 24), {channel(0.75f), 0, channel(0.25f)});

    // Dissolve belongs to the mesh and takes effect at the next draw without rebuilding: 0.5 ×
    // 0.75 = 0.375 red, which leaves 0.625 blue.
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
    // A new mesh is needed, as the first one still has the single-sided material. It cannot show
    // through in this frame, which is cleared and given only the new one.
    mesh_c& both = square(material, true);
    both.flags &= ~object_lit;
    draw({&both}, {0, 0, 1});
    EXPECT_EQ(pixel(32, 24), (rgb_s{255, 255, 0}));
}

TEST_F(mesh_drawing, a_textured_square_shows_the_texels)
{
    image_c image(2, 2, -24);
    // Three bytes to a texel, the top row first: red and green above, blue and white below.
    const uint8_t texels[2][6] = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
    for (int y = 0; y < 2; ++y)
        std::copy(texels[y], texels[y] + 6, image.row(y));
    material_c material;
    material.color_map = renderer->texture_from_image("Quadrants", image, false, false, true);
    mesh_c& mesh = square(material);
    mesh.flags &= ~object_lit;
    draw({&mesh});
    // The square covers roughly columns and rows 24 to 40 and 16 to 32. Four pixels off its centre
    // is about the middle of each quarter, well away from the edges where neighbouring texels
    // could mix.
    EXPECT_EQ(pixel(28, 20), (rgb_s{255, 0, 0}));      // top left
    EXPECT_EQ(pixel(36, 20), (rgb_s{0, 255, 0}));      // top right
    EXPECT_EQ(pixel(28, 28), (rgb_s{0, 0, 255}));      // bottom left
    EXPECT_EQ(pixel(36, 28), (rgb_s{255, 255, 255}));  // bottom right
}

TEST_F(mesh_drawing, a_line_lands_on_its_row)
{
    // The height of the middle of row 12, so that rounding cannot move the line to row 11 or 13.
    const float y = on_pixel(0, 12).y;
    auto mesh = std::make_unique<mesh_c>("Line");
    set_points(*mesh, {{-1, y, 0}, {1, y, 0}});
    material_c material;
    material.color = {0.0f, 1.0f, 0.0f};
    auto* lines = new wire_mesh_c("Wire", material);
    lines->allocate_vertices(2);
    lines->allocate_lines(1);
    // The vertices hold addresses inside `mesh->points` and the line holds addresses of the
    // vertices, so the points must be set and the vertices allocated before this, and neither may
    // be reallocated afterwards.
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
    // The first element sets up whatever state the material needs. Counting starts after it, so a
    // counted state call made for the second element would show up next to the single `glBegin`.
    mesh.opaque_elements.first()->draw(*renderer, false);
    reset_gl_calls();
    mesh.opaque_elements.last()->draw(*renderer, false);
    EXPECT_EQ(gl_calls(), (std::map<std::string, int>{{"glBegin", 1}}));
}

TEST_F(mesh_drawing, the_material_decides_the_passes_over_the_triangles)
{
    image_c image(2, 2, -24);
    std::fill(image.row(0), image.row(0) + 6, 200);
    std::fill(image.row(1), image.row(1) + 6, 200);
    struct case_s {
        const char* what;
        bool textured;
        bool highlight_map;
        bool specular_maps_on;
        float reflection;
        int batches;
    };
    const case_s cases[] = {
        {"untextured: the specular light is in the vertex colours", false, false, true, 0.0f, 1},
        {"textured: base, then the specular colours", true, false, true, 0.0f, 2},
        {"highlight map: base, then one pass per light that shines", true, true, true, 0.0f, 3},
        {"highlight maps off, textured: the specular colours instead", true, true, false, 0.0f, 2},
        {"highlight maps off, untextured: nothing more", false, true, false, 0.0f, 1},
        {"reflection: base, specular colours, reflection", true, false, true, 0.5f, 3},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        scene.lights.destroy_all();
        // Three lights are set up and two of them shine, so the highlight map case makes 1 + 2 = 3
        // batches; a pass for the dark light would make it 4.
        distant_light();
        distant_light().intensity = 0.0f;  // adds no highlight pass
        distant_light();
        material_c material;
        material.color = {1, 1, 1};
        material.diffusion = 0.5f;
        material.specularity = 0.5f;
        material.glossiness = 4.0f;
        material.flags = material_c::smoothing;
        if (c.textured)
            material.color_map = renderer->texture_from_image("Grey", image, false, false, false);
        if (c.highlight_map)
            material.specular_map = renderer->specular_texture(4.0f);
        material.reflection = c.reflection;
        if (c.reflection != 0.0f)
            material.reflection_map = renderer->texture_from_image("Grey", image, false, false, false);
        // The renderer is kept from case to case, so the flag must be cleared as well as set, or
        // the fourth case would inherit it from the third.
        if (c.specular_maps_on)
            renderer->flags |= render_config_c::specular_maps;
        else
            renderer->flags &= ~render_config_c::specular_maps;
        // The square has a single element, so each `glBegin` counted below is one pass over it.
        mesh_c& mesh = square(material);
        reset_gl_calls();
        draw({&mesh});
        EXPECT_EQ(gl_calls()["glBegin"], c.batches);
        meshes.clear();
    }
    scene.lights.destroy_all();
}

TEST_F(mesh_drawing, additive_passes_add_the_specular_colour_and_the_reflection)
{
    // A black specular surface under a light straight on: the specular colour pass adds the light's
    // colour × specularity × the cosine at which each corner sees the eye (glossiness 1).
    image_c image(2, 2, -24);
    // A black texture makes the base pass add nothing, so what is seen comes from the additive
    // passes alone.
    std::fill(image.row(0), image.row(0) + 6, 0);
    std::fill(image.row(1), image.row(1) + 6, 0);
    material_c material;
    material.color_map = renderer->texture_from_image("Black", image, false, false, false);
    material.diffusion = 1.0f;
    material.specularity = 0.5f;
    material.glossiness = 1.0f;
    material.flags = material_c::smoothing;
    distant_light().color = {1.0f, 0.5f, 0.0f};
    mesh_c& mesh = square(material);
    draw({&mesh});
    // A corner lies √2 from the centre, which gives 10 / √102, about 0.990, and red near 126. All
    // four corners have the same value, so it holds across the whole square.
    const float cosine = camera_distance / std::sqrt(camera_distance * camera_distance + 2.0f);
    expect_near(pixel(32, 24), {channel(0.5f * cosine), channel(0.25f * cosine), 0});

    // A reflection of 0.5 adds half of the reflection map's colour.
    image_c white(2, 2, -24);
    std::fill(white.row(0), white.row(0) + 6, 255);
    std::fill(white.row(1), white.row(1) + 6, 255);
    // Specularity goes to 0 so that only the reflection is left to add: half of white over black.
    material.specularity = 0.0f;
    material.reflection = 0.5f;
    material.reflection_map = renderer->texture_from_image("White", white, false, false, false);
    mesh_c& mirror = square(material);
    draw({&mirror});
    expect_near(pixel(32, 24), {channel(0.5f), channel(0.5f), channel(0.5f)});
}

TEST_F(mesh_drawing, a_material_copy_holds_references_of_its_own_and_a_map_with_alpha_makes_it_translucent)
{
    image_c image(2, 2, -32);
    std::fill(image.row(0), image.row(0) + 8, 128);
    std::fill(image.row(1), image.row(1) + 8, 128);
    // Reads the count from the renderer's own list, which still holds the texture after the last
    // material has let go of it.
    const auto references = [&] { return renderer->textures.first()->references; };
    {
        material_c material;
        material.color_map = renderer->texture_from_image("Glass", image, false, false, false);
        // No transparency is set: the alpha in the map is enough.
        EXPECT_TRUE(material.is_translucent());
        EXPECT_EQ(references(), 1);
        {
            const material_c copy = material;
            EXPECT_EQ(references(), 2);
            EXPECT_TRUE(copy.is_translucent());
            // The element copies the material it is given, which adds a third reference. Leaving
            // this block gives back both the copy's and the element's.
            tri_mesh_c element("Pane", copy);
            EXPECT_EQ(references(), 3);
        }
        EXPECT_EQ(references(), 1);
    }
    EXPECT_EQ(references(), 0);
}

TEST_F(mesh_drawing, the_highlight_spot_lies_where_the_light_reflects_towards_the_eye)
{
    material_c material;
    material.specularity = 1.0f;
    material.glossiness = 4.0f;
    material.specular_map = renderer->specular_texture(4.0f);
    material.flags = material_c::smoothing;
    struct case_s {
        const char* what;
        float heading;
        bool bright;
    };
    const case_s cases[] = {
        {"light from behind the eye: the spot's centre", 0.0f, true},
        {"light from the side: far from the centre", 3.14159265f / 2, false},
    };
    for (const case_s& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves one light per case; otherwise the bright one would still shine in the second.
        scene.lights.destroy_all();
        // Turning the light after it joined the scene is enough, because `draw` transforms the
        // lights before each frame.
        distant_light().rotation.heading = c.heading;
        mesh_c& mesh = square(material);
        draw({&mesh});
        const rgb_s seen = pixel(32, 24);
        if (c.bright)
            EXPECT_GT(seen.r, 200) << seen;
        else
            EXPECT_LT(seen.r, 20) << seen;
        // A white light must give a highlight without a tint.
        EXPECT_EQ(seen.r, seen.b);
        meshes.clear();
    }
    scene.lights.destroy_all();
}

TEST_F(mesh_drawing, a_3d_studio_spot_lights_the_face_its_target_lies_on)
{
    using namespace studio_bytes;
    // Two white faces turned toward the camera, the upper one tilted down to face (0, −0.8, −0.6), the
    // lower one up to face (0, 0.8, −0.6); the spot below the upper one's centre aims at that centre.
    // The file's y and z are the engine's z and y.
    const std::string two_faces = faces({{2, 1, 0, 0}, {2, 3, 1, 0}}, group("Matte", {0, 1}));
    const std::string room = file(
        material("Matte", byte_color(0xA020, 255, 255, 255)) +
        object("Upper",
               mesh(points({-1.5f, -0.64f, 1.98f, 1.5f, -0.64f, 1.98f, -1.5f, 0.64f, 1.02f, 1.5f, 0.64f, 1.02f}) +
                    two_faces)) +
        object("Lower",
               mesh(points({-1.5f, 0.64f, -1.02f, 1.5f, 0.64f, -1.02f, -1.5f, -0.64f, -1.98f, 1.5f, -0.64f, -1.98f}) +
                    two_faces)) +
        object("Spot",
               light(0, -3, 0,
                     chunk(0x0011, std::string("\xff\xff\xff", 3)) + chunk(0x4610, floats({0, 0, 1.5f, 20, 30})))));
    scratch_dir_c scratch;
    scratch.write("room.3ds", room);
    // Makes the scratch directory a place where `include` can find the scene by its bare name.
    const source_c source(scratch.path().c_str());
    include(scene, "room.3ds", *renderer);
    draw({scene.objects.find("Upper"), scene.objects.find("Lower")});
    // The light falls along (0, 1.5, 3) / |(0, 1.5, 3)|: 0.894 of full on the upper face, 0.179 on the lower.
    const float distance = std::sqrt(11.25f);
    // Row 12 looks at a height of (1 − 25/48) × 3.125, about 1.5, which is the upper face's
    // centre. The normal there and the direction back to the light give 0.8 × 1.5 + 0.6 × 3 = 3,
    // and dividing by the length 3.354 gives 0.894, or about 228.
    EXPECT_NEAR(pixel(32, 12).g, 255.0f * 3.0f / distance, 2.0f);
    // The same direction serves the lower face, although that face is not on the line from the
    // spot to its target: −0.8 × 1.5 + 0.6 × 3 = 0.6, which gives about 46.
    EXPECT_NEAR(pixel(32, 36).g, 255.0f * 0.6f / distance, 2.0f);
    // The light's flare holds a texture of this renderer, which goes before the scene.
    static_cast<flare_c*>(scene.objects.find("Spot.Flare"))->map.reset();
}
