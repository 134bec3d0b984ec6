// The renderer layer that collects each frame's visible objects and draws them sorted by depth.
#pragma once

#include "render/renderer.h"

class zbuffer_renderer_c : public renderer_c {
public:
    zbuffer_renderer_c() = default;
};
