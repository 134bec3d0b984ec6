// The music stream on arbitrary bytes: the file is opened as MP3, decoded into a small ring on the
// loopback mixer and played to its end (or for a bounded number of frames).
#include "audio/dsound_system.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"
#include "platform/openal_platform.h"

#include <cstdint>
#include <sstream>
#include <vector>

namespace {

constexpr uint32_t rate = 22050;
constexpr uint32_t frame = rate / 50;

openal_loopback_c loopback;

// Opening the mixer is slow: one sound system serves every input.
dsound_system_c& sound_system()
{
    static const audio_platform_i* previous = set_audio_platform(&loopback);
    static dsound_system_c system(nullptr, 2, rate, 16, 0);
    (void)previous;
    return system;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dsound_system_c& system = sound_system();
    const memory_access_c access(data, size);
    run_fuzz_case([&] {
        auto stream = system.create_mp3_stream("fuzz.mp3", 0.1f, 8, 0);
        std::ostringstream dump;
        stream->dump(dump);
        stream->play();
        std::vector<int16_t> mix(frame * 2);
        for (int frames = 0; frames < 100; ++frames) {
            loopback.render(mix.data(), frame);
            if (!stream->update())
                break;
        }
    });
    return 0;
}
