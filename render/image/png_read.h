// PNG decoding through libpng, from a whole file in memory.
#pragma once

#include "render/image/image.h"

#include <cstddef>
#include <cstdint>

// True when the data starts with the PNG signature (or is a prefix of it).
bool is_png(const unsigned char* data, size_t size);

// Decodes a PNG into the format nearest to `depth` that libpng's transforms give (0: the file's
// own). Errors are fatal reports naming the file `name`, libpng's warnings are warnings.
image_c read_png(const char* name, const unsigned char* data, size_t size, int32_t depth);
