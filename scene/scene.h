// A scene as the renderer sees it while drawing it: its fog record and its clip planes.
#pragma once

#include "render/fog.h"

class scene_c {
public:
    const fog_c* fog = nullptr;  // none: the scene has no fog
    float near_clip = 0.5f;      // smallest near plane distance
    float far_clip = 0.0f;       // largest far plane distance; 0: no limit
};
