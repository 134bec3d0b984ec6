// Sprite files: the reading with the pictures they name (every other name reads one small picture
// with alpha), and a few frames of the sprite.
#include "scene/sprite_file.h"
#include "fshell/fsfile.h"
#include "fshell/illaccess.h"
#include "fuzz/billboard_support.h"
#include "fuzz/fuzz_support.h"
#include "scene/sprite.h"

#include <cstdint>
#include <cstring>

namespace {

// A 4 × 2 grey PNG with a transparent grey level.
const unsigned char picture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x08, 0x00, 0x00, 0x00, 0x00, 0x5a, 0xc3, 0x22, 0xbf, 0x00, 0x00, 0x00,
    0x02, 0x74, 0x52, 0x4e, 0x53, 0x00, 0x80, 0x9b, 0x2b, 0x4e, 0x18, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41,
    0x54, 0x78, 0xda, 0x63, 0x60, 0x70, 0x68, 0xf8, 0xcf, 0xf0, 0xbf, 0xc1, 0x81, 0x01, 0x00, 0x11, 0x80, 0x03,
    0x7f, 0x7b, 0x78, 0x6e, 0x76, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The fuzz input under the sprite file's name, the picture under every other name.
class sprite_access_c : public illaccess_c {
public:
    sprite_access_c(const uint8_t* data, size_t size) : bytes(data), length(static_cast<int32_t>(size))
    {
        previous = set_current_access(this);
    }
    ~sprite_access_c() override { set_current_access(previous); }

    int32_t size(const char* name) override { return is_input(name) ? length : int32_t{sizeof picture}; }
    int32_t read(const char* name, void* buffer, int32_t capacity) override
    {
        const bool input = is_input(name);
        const int32_t have = input ? length : int32_t{sizeof picture};
        const int32_t count = capacity < have ? capacity : have;
        if (count > 0)
            std::memcpy(buffer, input ? bytes : picture, static_cast<size_t>(count));
        return count;
    }

private:
    static bool is_input(const char* name) { return std::strcmp(name, "fuzz.spr") == 0; }

    const uint8_t* bytes;
    int32_t length;
    illaccess_c* previous;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const sprite_access_c access(data, size);
    fuzz_renderer_c renderer;
    run_fuzz_case([&renderer] {
        const ifsfile_c file("fuzz.spr");
        std::unique_ptr<sprite_c> sprite = read_sprite_file("Fuzz", file, renderer);
        if (sprite)
            exercise(*sprite, renderer);
    });
    return 0;
}
