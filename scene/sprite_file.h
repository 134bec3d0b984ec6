// The readers of sprite files (first command "SPRITE") and flare files (first command "FLARE"):
// short scripts that name a sprite's pictures, or describe a flare's picture and behaviour. The
// pictures come from the renderer's texture cache.
#pragma once

#include "render/image/flare_def.h"
#include "scene/flare.h"

#include <cstdint>
#include <memory>

class ifsfile_c;
class renderer_c;
class sprite_c;

// What a flare file describes: the flare, and the picture to be made for it.
struct flare_file_s {
    std::unique_ptr<flare_c> flare;  // none: not a flare file
    flare_def_s definition;
    int32_t map_size = 256;  // pixels, before the largest texture size cuts it
};

// A new sprite named `name` from a loaded file; none, having made nothing, when the file's first
// command is not "SPRITE". Errors in the file are fatal reports naming it.
std::unique_ptr<sprite_c> read_sprite_file(const char* name, const ifsfile_c& file, renderer_c& renderer);
// A new flare named `name` from a loaded file, with its picture from the texture cache; none when
// its first command is not "FLARE".
std::unique_ptr<flare_c> read_flare_file(const char* name, const ifsfile_c& file, renderer_c& renderer);
// The reading alone: the flare without its picture, and what the picture is made from.
flare_file_s parse_flare_file(const char* name, const ifsfile_c& file);
