// A scene's camera: channels and links like an entity's (so the same envelopes and script commands
// drive it), turning the world into a clip-normalised view space where the visible volume is the
// pyramid |x| ≤ z, |y| ≤ z. It looks along +z of its own frame; scale does nothing to it.
#pragma once

#include "core/dl_list.h"
#include "math/matrix34.h"
#include "scene/entity.h"

#include <ostream>

class renderer_c;

class camera_c : public entity_c, public virtual_dl_item_c<camera_c> {
public:
    explicit camera_c(const char* given_name = "") : virtual_dl_item_c(given_name) {}

    // The view of this frame from the channels, the parent and the target.
    void transform();
    // The projection scales from the renderer's viewport (aspect, half width and height), then the clip matrix.
    void set_projection(const renderer_c& renderer);
    // eye := world_position·matrix; an object passes the inverse of its world matrix.
    void set_eye(const matrix34_c& matrix) { eye = transform_point(world_position, matrix); }
    void dump_info(std::ostream& out) const;

    float zoom = 3.2f;  // the vertical half-opening is atan(1/zoom)
    vec3_c world_position{};
    matrix34_c view_matrix{};      // world to camera space
    matrix34_c view_rotation{};    // the rotation part of the view
    matrix34_c camera_rotation{};  // the camera's axes in world space: the inverse of view_rotation
    // Projection scales handed to the renderer.
    float scale_x = 0.0f;
    float scale_y = 0.0f;
    matrix34_c clip_matrix{};  // world to clip-normalised view space
    vec3_c eye{};              // the camera's position in the space of the object being prepared
    // Motion blur as imported scenes describe it; nothing draws it.
    bool motion_blur = false;
    float blur_length = 0.0f;
};
