// The readers of sprite files (first command "SPRITE") and flare files (first command "FLARE"):
// short scripts that name a sprite's pictures, or describe a flare's picture and behaviour. The
// pictures come from the renderer's texture cache.
#pragma once

#include <memory>

class flare_c;
class ifsfile_c;
class renderer_c;
class sprite_c;

// A new sprite named `name` from a loaded file; none, having made nothing, when the file's first
// command is not "SPRITE". Errors in the file are fatal reports naming it.
std::unique_ptr<sprite_c> read_sprite_file(const char* name, const ifsfile_c& file, renderer_c& renderer);
// A new flare named `name` from a loaded file; none when its first command is not "FLARE".
std::unique_ptr<flare_c> read_flare_file(const char* name, const ifsfile_c& file, renderer_c& renderer);
