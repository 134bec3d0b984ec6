// The scene object that carries geometry: one array of points and the elements (material groups)
// built on them. Each frame it morphs, culls itself against the view, culls its back faces, lights
// what is left in software and hands itself to the renderer, which draws its elements in the order given.
#pragma once

#include "assets/element.h"
#include "core/dl_list.h"
#include "math/matrix34.h"
#include "scene/object.h"

#include <cstdint>
#include <memory>

class mesh_c : public object_c, public bounding_box_c {
public:
    // Visible, lit and fogged.
    explicit mesh_c(const char* name);

    // The morph target, so that it is placed first.
    transformation_c* dependency() const override;
    ~mesh_c() override;
    // A mesh with the same number of points; anything else is fatal. The current points become the
    // shape the morph starts from.
    void set_morph_target(object_c* target) override;
    void prepare(renderer_c& renderer, scene_c& scene, camera_c& camera, float time, uint32_t clip_flags) override;
    // The middle of the box's depth range in this frame.
    float sort_depth() const override;
    bool has_opaque() const override;
    bool has_translucent() const override;
    void draw_opaque(renderer_c& renderer) override;
    void draw_translucent(renderer_c& renderer) override;
    void draw_bounds(renderer_c& renderer, const color_c& color) override;
    size_t memory_size() const override;
    int32_t point_count() const override { return static_cast<int32_t>(point_total); }
    int32_t face_count() const override;
    int32_t material_count() const override;
    void dump_info(std::ostream& out) const override;

    // Building, in this order: the points, then each element (filled and compacted) with add_element,
    // then finish_load. `n` uninitialised points in place of the old ones.
    void allocate_points(uint32_t n);
    // Takes the element into the translucent or the opaque list, at its end.
    void add_element(element_c* element);
    // Longest edges first where faces are lit flat, and the box around the points. A mesh without
    // points is fatal.
    void finish_load();

    // The one frame stamp of all meshes, counted up by every cull.
    static int32_t frame_stamp;

    std::unique_ptr<vec3_c[]> points;
    uint32_t point_total = 0;
    float last_morph = 0.0f;
    std::unique_ptr<vec3_c[]> base_points;  // the shape a morph starts from
    mesh_c* morph_target = nullptr;         // not owned
    matrix34_c object_to_view;              // this frame: object space to clip-normalised view space
    matrix34_c object_to_view_rotation;     // the same without translation, for normals
    dl_list_c<element_c> opaque_elements;
    dl_list_c<element_c> translucent_elements;

private:
    void apply_morph();
    void set_box_from_points();
};
