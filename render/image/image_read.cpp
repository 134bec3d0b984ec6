// Reading pictures from files: the format is told by the first bytes, never by the name.
#include "render/image/image.h"

#include "fshell/fsfile.h"
#include "render/image/jpeg_read.h"
#include "render/image/png_read.h"

image_c image_c::read(const char* file_name, int32_t depth)
{
    const ifsfile_c file(file_name);
    return read(file, depth);
}

image_c image_c::read(const ifsfile_c& file, int32_t depth)
{
    return read(file.name.c_str(), file.data, static_cast<size_t>(file.size), depth);
}

image_c image_c::read(const char* name, const unsigned char* data, size_t size, int32_t depth)
{
    image_c image = is_png(data, size) ? read_png(name, data, size, depth) : read_jpeg(name, data, size, depth);
    if (depth != 0 && image.depth != depth)
        image.convert(depth, name);
    return image;
}
