/*
 * Ties one counted cache reference to the life of each handle, and passes drawing questions on to
 * the texture.
 */
#include "render/static_map.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "render/renderer.h"

static_map_c::static_map_c(renderer_c* cache_, texture_c* texture_) : cache(cache_), texture(texture_) {}

std::unique_ptr<map_c> static_map_c::clone() const
{
    // Counted first, because the new handle's constructor adds no reference itself.
    cache->add_reference(texture);
    const error_c context(module_z3n, error_oom_context);
    return std::make_unique<static_map_c>(cache, texture);
}

static_map_c::~static_map_c() { cache->release(texture); }

void static_map_c::bind() const { texture->bind(); }

bool static_map_c::has_alpha() const { return texture->has_alpha(); }
