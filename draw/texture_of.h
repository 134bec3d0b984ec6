// The cached texture behind a map, for the state cache that binds textures: none when the map is
// none or not a map of the texture cache.
#pragma once

#include "render/static_map.h"

inline const texture_c* texture_of(const map_c* map)
{
    const static_map_c* cached = dynamic_cast<const static_map_c*>(map);
    return cached ? cached->texture : nullptr;
}
