// A scene as the renderer and the meshes see it while drawing it: its fog record, its clip planes, its
// lights with the ambient light, and its global reflection map.
#pragma once

#include "core/dl_list.h"
#include "math/color.h"
#include "render/fog.h"
#include "render/map.h"
#include "scene/light.h"

#include <cstdint>
#include <memory>

enum scene_flags_e : uint32_t {
    scene_reflection_world_coords = 1u << 12,  // reflections follow the world's axes, not the view's
};

class scene_c {
public:
    const fog_c* fog = nullptr;  // none: the scene has no fog
    float near_clip = 0.5f;      // smallest near plane distance
    float far_clip = 0.0f;       // largest far plane distance; 0: no limit
    dl_list_c<light_c> lights;
    color_c ambient;  // ambient colour × intensity, per frame
    std::unique_ptr<map_c> reflection_map;
    float reflection_seam_angle = 0.0f;  // radians
    uint32_t flags = 0;                  // scene_flags_e
};
