// What a renderer is configured with: the size of generated specular maps and the option flags.
#pragma once

#include <cstdint>

class render_config_c {
public:
    enum flags_e : uint32_t {
        smoothing = 1u << 0,      // antialiased lines and points
        mipmapping = 1u << 1,     // textures may be mip-mapped
        filtering = 1u << 2,      // textures may be filtered bilinearly
        specular_maps = 1u << 3,  // materials may use generated specular highlight maps
        show_bounds = 1u << 8,    // draw the bounding volume of every visible object
        texture_packing_shift = 16,
        texture_packing_mask = 3u << 16,  // 0 default, 1 best quality, 2 optimal, 3 smallest size
        use_extensions = 1u << 24,        // probe and use OpenGL extensions
    };

    int32_t specular_map_size = 64;
    uint32_t flags =
        smoothing | mipmapping | filtering | specular_maps | (1u << texture_packing_shift) | use_extensions;
};
