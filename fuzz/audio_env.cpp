// The audio environment's script reader on arbitrary bytes, against a scene with a camera and two
// objects, with sources on the loopback mixer: the script is read, run over a few moments, dumped
// and stopped. Every wave it names is one small mono sample, so that its sounds can be made.
#include "stage/audio_env.h"
#include "audio/dsound_system.h"
#include "fshell/illaccess.h"
#include "fuzz/fuzz_support.h"
#include "platform/openal_platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace {

constexpr uint32_t rate = 22050;

openal_loopback_c loopback;

// Opening the mixer is slow: one sound system serves every input.
dsound_system_c& sound_system()
{
    static const audio_platform_i* previous = set_audio_platform(&loopback);
    static dsound_system_c system(nullptr, 2, rate, 16, audio_control_volume | audio_control_3d);
    (void)previous;
    return system;
}

std::string le(uint32_t value, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xff);
    return bytes;
}

// A tenth of a second of a mono 16-bit square wave.
const std::string& mono_wave()
{
    static const std::string wave = [] {
        std::string samples;
        for (uint32_t i = 0; i < rate / 10; ++i)
            samples += le(i / 11 % 2 ? 0x2000 : 0xe000, 2);
        const std::string chunks = "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) + le(rate * 2, 4) + le(2, 2) +
                                   le(16, 2) + "data" + le(static_cast<uint32_t>(samples.size()), 4) + samples;
        return "RIFF" + le(static_cast<uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
    }();
    return wave;
}

// "fuzz.aud" is the input; every other name is the wave.
class env_access_c : public illaccess_c {
public:
    env_access_c(const uint8_t* data, size_t size) : script(data), script_size(static_cast<int32_t>(size))
    {
        previous = set_current_access(this);
    }
    ~env_access_c() override { set_current_access(previous); }

    int32_t size(const char* name) override
    {
        return is_script(name) ? script_size : static_cast<int32_t>(mono_wave().size());
    }
    int32_t read(const char* name, void* buffer, int32_t capacity) override
    {
        const uint8_t* bytes = is_script(name) ? script : reinterpret_cast<const uint8_t*>(mono_wave().data());
        const int32_t count = std::min(capacity, size(name));
        if (count > 0)
            std::memcpy(buffer, bytes, static_cast<size_t>(count));
        return count;
    }

private:
    static bool is_script(const char* name) { return std::strcmp(name, "fuzz.aud") == 0; }

    const uint8_t* script;
    int32_t script_size;
    illaccess_c* previous;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dsound_system_c& system = sound_system();
    const env_access_c access(data, size);
    scene_c scene("fuzz");
    scene.cameras.append(new camera_c("Cam"));
    scene.objects.append(new object_c("Ship"));
    scene.objects.append(new object_c("Ship"));
    scene.objects.append(new object_c("Rock"));
    run_fuzz_case([&] {
        audio_env_c env("fuzz.aud", system, scene);
        for (const float time : {0.0f, 0.5f, 1.0f, 4.0f, 2.0f, 100.0f})
            env.update(time);
        std::ostringstream dump;
        env.dump(dump);
        env.stop();
    });
    return 0;
}
