// kesto-inspect image FILE DEPTH: decodes one picture as the engine does and prints its width,
// height, format and the SHA-256 of its pixel rows, top to bottom, without row padding.
#include "render/image/image.h"
#include "tools/kesto-inspect/inspect_command.h"
#include "tools/kesto-inspect/sha256.h"

#include <cstdio>
#include <cstring>

namespace {

bool parse_depth(const char* text, int32_t& depth)
{
    static const char* const formats[] = {"0", "8", "16", "24", "-24", "32", "-32"};
    static const int32_t depths[] = {0, 8, 16, 24, -24, 32, -32};
    for (size_t i = 0; i < std::size(depths); ++i) {
        if (std::strcmp(text, formats[i]) == 0) {
            depth = depths[i];
            return true;
        }
    }
    return false;
}

int run_image(int argc, char** argv)
{
    int32_t depth = 0;
    if (argc != 2 || !parse_depth(argv[1], depth)) {
        std::fputs("usage: kesto-inspect image FILE DEPTH   (DEPTH: 0, 8, 16, 24, -24, 32 or -32)\n", stderr);
        return 2;
    }
    const image_c image = image_c::read(argv[0], depth);
    sha256_c hash;
    const size_t row_bytes = static_cast<size_t>(image.width) * image.bytes_per_pixel();
    for (int32_t y = 0; y < image.height; ++y)
        hash.add(image.row(y), row_bytes);
    std::printf("%d %d %d %s\n", image.width, image.height, image.depth, hash.hex_digest().c_str());
    return 0;
}

const inspect_command_c image_command("image", "FILE DEPTH", run_image);

}  // namespace
