// A renderer without a graphics library whose texture cache works: every upload is a 1 × 1 stand-in,
// so loaders that ask for pictures and flares can be followed through their cache keys.
#pragma once

#include "tests/assets/recording_renderer.h"

class cache_renderer_c : public recording_renderer_c {
public:
    cache_renderer_c() : recording_renderer_c({.stand_in_textures = true}) {}
};
