// A handle on a texture of a renderer's texture cache, holding one of the cache's counted references
// for as long as it lives. The cache's texture makers hand them out.
#pragma once

#include "render/map.h"

class renderer_c;
class texture_c;

class static_map_c : public map_c {
public:
    // Takes over a reference the cache has already counted for `texture`.
    static_map_c(renderer_c* cache, texture_c* texture);

    // Counts one more reference; a texture the cache does not hold is fatal.
    std::unique_ptr<map_c> clone() const override;
    // Gives the reference back; a texture the cache does not hold is a warning.
    ~static_map_c() override;
    void bind() const override;
    bool has_alpha() const override;

    renderer_c* const cache;
    texture_c* const texture;
};
