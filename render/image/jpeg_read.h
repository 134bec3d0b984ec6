// JPEG decoding through libjpeg, from a whole file in memory.
#pragma once

#include "render/image/image.h"

#include <cstddef>
#include <cstdint>

// Decodes a JPEG to grey (8) when `depth` is 8 or the file is grey and |depth| is at most 8, else
// to red-green-blue (-24). Errors are fatal reports naming the file `name` with libjpeg's own
// text; its warnings are warnings.
image_c read_jpeg(const char* name, const unsigned char* data, size_t size, int32_t depth);
