// The drawer's mesh drawing: the state of an object, the line batches and the material passes of
// the triangle batches (a base pass, then additive specular colour, highlight map and reflection map
// passes over the same triangles).
#include "assets/material.h"
#include "assets/mesh.h"
#include "assets/shading_math.h"
#include "assets/vertex.h"
#include "draw/gl_drawer.h"
#include "draw/texture_of.h"
#include "draw/vertex_emitters.h"
#include "scene/camera.h"
#include "scene/light.h"
#include "scene/scene.h"

namespace {

// Faces take their colours from the shade records only for a lit material with some diffusion or
// specularity. Otherwise one constant colour serves the whole batch.
bool colours_faces(bool lit, const material_c& m) { return lit && (m.diffusion != 0.0f || m.specularity != 0.0f); }

// Per-vertex colours need GL's smooth shading, so the callers set that from the same smoothing
// flag.
emit::colouring_e shaded_colouring(const material_c& m, bool translucent)
{
    if (m.has(material_c::smoothing))
        return translucent ? emit::vertex_colour_alpha : emit::vertex_colour;
    return translucent ? emit::face_colour_alpha : emit::face_colour;
}

// The texture matrix that turns a normal, brought into a frame by `frame`, into coordinates of a
// spot centred in the texture: x to the right, y upwards.
matrix44_c spot_matrix(const matrix34_c& frame)
{
    // A unit normal's x and y run from -1 to 1, and half of that plus 0.5 runs from 0 to 1. With y
    // negated, y = 1 gives -0.5 + 0.5 = 0 and y = -1 gives 1, while a normal along the frame's z
    // lands on the centre (0.5, 0.5).
    matrix34_c m = frame * matrix34_c::scaling({0.5f, -0.5f, 0.0f});
    multiply(m, matrix34_c::translation({0.5f, 0.5f, 0.0f}));
    return to_matrix44(m);
}

}  // namespace

// Must come before the object's batches: draw_lines, draw_triangles and the passes read the
// object, its dissolve and its lit flag from the draw context.
void gl_drawer_c::begin_object(object_c* object)
{
    draw_context.object = object;
    draw_context.lit = (object->flags & object_lit) != 0;
    // The highlight matrices depend on this object's position and rotation, so every light's is
    // set anew here, and highlight_pass reads it while the object's batches are drawn. Without
    // specular maps that pass is never chosen and the work is skipped.
    if (draw_context.specular_maps && draw_context.scene && draw_context.camera)
        for (light_c& light : draw_context.scene->lights)
            light.set_highlight_matrix(draw_context.camera->camera_rotation, object->world_position,
                                       object->rotation_matrix);
    const mesh_c* mesh = dynamic_cast<const mesh_c*>(object);
    cache.load_modelview(mesh ? mesh->object_to_view : matrix34_c{});
    cache.use_clip_hint(needs_clipping(object->clip_flags));
    cache.use_depth_test(true);
    cache.use_fog_enabled((object->flags & object_fogged) != 0);
}

void gl_drawer_c::draw_lines(line_c* lines, int32_t count, material_c* material)
{
    const material_c& m = *material;
    const float dissolve = draw_context.object ? draw_context.object->dissolve : 0.0f;
    // Dissolve and transparency multiply: 0.5 of each leaves an alpha of 0.5 * 0.5 = 0.25.
    draw_context.alpha = (1.0f - dissolve) * (1.0f - m.transparency);
    cache.use_line_smooth(draw_context.smoothing);
    cache.use_wireframe(false);
    cache.use_line_width(m.line_thickness);
    const bool translucent = dissolve != 0.0f || m.transparency != 0.0f;
    cache.use_blend(m.has(material_c::additive), translucent, false, false);
    cache.use_no_texture();

    line_emitter_t emitter;
    if (colours_faces(draw_context.lit, m)) {
        cache.use_smooth_shading(m.has(material_c::smoothing));
        emitter = emit::line(shaded_colouring(m, translucent));
    } else {
        // A lit material that gets here has neither diffusion nor specularity, so its luminosity
        // alone scales the colour.
        cache.set_color(draw_context.lit ? m.color * m.luminosity : m.color, draw_context.alpha);
        cache.use_smooth_shading(false);
        emitter = emit::line(emit::plain);
    }
    // All state is set by now, since GL accepts only vertex data between glBegin and glEnd.
    glBegin(GL_LINES);
    for (int32_t i = 0; i < count; ++i)
        emitter(lines[i], draw_context.alpha);
    glEnd();
}

// Runs base_pass, then whichever pass `next` names: 1 is the specular colour, 2 the highlight map,
// 3 the reflection and 0 the end. Pass 2 can repeat, once for each light. With two shining lights,
// a highlight map and a reflection, the chain is base, 2, 2, 3.
void gl_drawer_c::draw_triangles(triangle_c** triangles, int32_t count, material_c* material)
{
    const material_c& m = *material;
    const float dissolve = draw_context.object ? draw_context.object->dissolve : 0.0f;
    draw_context.alpha = (1.0f - dissolve) * (1.0f - m.transparency);
    // highlight_pass resumes after this light, so each batch has to start again from none.
    draw_context.last_light = nullptr;
    int next = 0;
    triangle_emitter_t emitter = base_pass(m, next);
    for (;;) {
        // A pass with nothing to draw returns no emitter, but the chain still goes on to the pass
        // it named.
        if (emitter) {
            glBegin(GL_TRIANGLES);
            for (int32_t i = 0; i < count; ++i)
                emitter(*triangles[i], draw_context.alpha);
            glEnd();
        }
        if (next == 0)
            break;
        // The later passes add to the base and leave blending to this line.
        cache.use_blend(true, false, false, false);
        const int pass = next;
        emitter = pass == 1   ? specular_colour_pass(m, next)
                  : pass == 2 ? highlight_pass(m, next)
                              : reflection_pass(m, next);
    }
}

// reflection_pass relies on this test: a material without its own map gets there only when a scene
// with a map is set, so the pass can read the scene's map unchecked.
bool gl_drawer_c::reflects(const material_c& m) const
{
    return m.reflection != 0.0f && (m.reflection_map || (draw_context.scene && draw_context.scene->reflection_map));
}

triangle_emitter_t gl_drawer_c::base_pass(const material_c& m, int& next)
{
    const bool lit = draw_context.lit;
    const float dissolve = draw_context.object ? draw_context.object->dissolve : 0.0f;
    cache.use_wireframe(m.has(material_c::outline));
    if (m.has(material_c::outline)) {
        cache.use_line_smooth(draw_context.smoothing);
        cache.use_line_width(m.line_thickness);
    }
    const bool translucent = dissolve != 0.0f || m.transparency != 0.0f;
    const bool texture_alpha = m.color_map && m.color_map->has_alpha();
    cache.use_blend(m.has(material_c::additive), translucent, texture_alpha, false);

    const bool highlight_map = m.specular_map && draw_context.specular_maps;
    const bool specular = lit && m.specularity != 0.0f;
    const texture_c* texture = texture_of(m.color_map.get());
    // A highlight map takes the place of the specular colour pass. Over a texture, a lit material
    // with specularity and no such map gets pass 1; without a texture it gets no specular pass and
    // goes straight to reflection or the end.
    if (texture)
        next = specular ? (highlight_map ? 2 : 1) : reflects(m) ? 3 : 0;
    else
        next = specular && highlight_map ? 2 : reflects(m) ? 3 : 0;

    if (!texture) {
        cache.use_no_texture();
        if (colours_faces(lit, m)) {
            cache.use_smooth_shading(m.has(material_c::smoothing));
            return emit::triangle(shaded_colouring(m, translucent));
        }
        cache.set_color(lit ? m.color * m.luminosity : m.color, draw_context.alpha);
        cache.use_smooth_shading(false);
        return emit::triangle(emit::plain);
    }
    // The second argument makes the current colour multiply the texture. Without it the texture's
    // colour is kept, and the colour set below gives only its alpha.
    cache.use_texture(texture, lit || texture->has_alpha());
    // The highlight and reflection passes leave their own texture matrix loaded, which would
    // distort these coordinates.
    cache.use_identity_texture_matrix();
    if (colours_faces(lit, m)) {
        cache.use_smooth_shading(m.has(material_c::smoothing));
        return emit::textured_triangle(shaded_colouring(m, translucent));
    }
    cache.set_color({m.luminosity, m.luminosity, m.luminosity}, draw_context.alpha);
    cache.use_smooth_shading(false);
    return emit::textured_triangle(emit::plain);
}

triangle_emitter_t gl_drawer_c::specular_colour_pass(const material_c& m, int& next)
{
    next = reflects(m) ? 3 : 0;
    // The specular colour is added on its own, so the base's texture must not tint it.
    cache.use_no_texture();
    const bool smooth = m.has(material_c::smoothing);
    cache.use_smooth_shading(smooth);
    return smooth ? emit::vertex_specular : emit::face_specular;
}

// Each call draws one light. It resumes after last_light, passes over lights that would add
// nothing, and asks for itself again while another light follows.
triangle_emitter_t gl_drawer_c::highlight_pass(const material_c& m, int& next)
{
    // A following light is not tested here for whether it shines. If the last one has no
    // intensity, the extra call finds nothing, returns no emitter and moves on to reflection or
    // the end.
    const auto after = [&](light_c* light) { next = light && light->next() ? 2 : reflects(m) ? 3 : 0; };
    if (!draw_context.scene) {
        after(nullptr);
        return nullptr;
    }
    const float dissolve = draw_context.object ? draw_context.object->dissolve : 0.0f;
    light_c* light = draw_context.last_light ? draw_context.last_light->next() : draw_context.scene->lights.first();
    for (; light; light = light->next()) {
        if (light->intensity <= 0.0f)
            continue;
        // The additive pass has no alpha blending, so dissolve dims the colour itself: dissolve
        // 0.25 with specularity 0.5 gives 0.75 * 0.5 = 0.375.
        const float c = (1.0f - dissolve) * m.specularity;
        color_c colour = light->effective_color * c;
        if (m.has(material_c::color_highlights))
            colour = colour * m.color;
        if (colour.r <= 0.0f && colour.g <= 0.0f && colour.b <= 0.0f)
            continue;
        // Recorded before the texture is checked, so that a return without an emitter still moves
        // on; otherwise the next call would meet the same light again, without end.
        draw_context.last_light = light;
        after(light);
        const texture_c* texture = texture_of(m.specular_map.get());
        if (!texture)
            return nullptr;
        const matrix44_c matrix = spot_matrix(light->highlight_matrix);
        cache.load_texture_matrix(matrix.m);
        // White would leave the texture as it is, so the multiplication is left out.
        if (colour.r == 1.0f && colour.g == 1.0f && colour.b == 1.0f) {
            cache.use_texture(texture, false);
        } else {
            cache.use_texture(texture, true);
            cache.set_color(colour, 1.0f);
        }
        cache.use_smooth_shading(false);
        return emit::normal_coordinates;
    }
    after(nullptr);
    return nullptr;
}

triangle_emitter_t gl_drawer_c::reflection_pass(const material_c& m, int& next)
{
    // Reflection ends the chain, whichever return is taken below.
    next = 0;
    const object_c* object = draw_context.object;
    const float x = (1.0f - (object ? object->dissolve : 0.0f)) * m.reflection;
    if (x <= 0.0f)
        return nullptr;
    const scene_c* scene = draw_context.scene;
    const bool own = m.reflection_map != nullptr;
    const texture_c* texture = texture_of(own ? m.reflection_map.get() : scene->reflection_map.get());
    if (!texture)
        return nullptr;
    // The seam angle comes from the same owner as the map.
    const float angle = own ? m.seam_angle : scene->reflection_seam_angle;
    // The scene's flag chooses the object's own rotation for the normals; otherwise a mesh uses
    // its rotation into view space.
    matrix34_c rotation{};
    if (scene && (scene->flags & scene_reflection_world_coords))
        rotation = object->rotation_matrix;
    else if (const mesh_c* mesh = dynamic_cast<const mesh_c*>(object))
        rotation = mesh->object_to_view_rotation;
    const matrix44_c matrix = spot_matrix(rotation * matrix34_c::rotation_y(angle));
    cache.load_texture_matrix(matrix.m);
    if (x == 1.0f) {
        cache.use_texture(texture, false);
    } else {
        cache.use_texture(texture, true);
        cache.set_color({x, x, x}, 1.0f);
    }
    cache.use_smooth_shading(false);
    return emit::normal_coordinates;
}
