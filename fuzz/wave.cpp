// The RIFF WAVE reader on arbitrary bytes: both kinds of wave load the file, and the on-disk kind
// reads it again into a buffer of the size it first found.
#include "audio/wave.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const memory_access_c access(data, size);
    run_fuzz_case([] {
        wave_in_memory_c wave("fuzz.wav");
        std::vector<unsigned char> samples(wave.size());
        wave.read(samples.data());
    });
    run_fuzz_case([] {
        wave_on_disk_c wave("fuzz.wav");
        std::vector<unsigned char> samples(wave.size());
        wave.read(samples.data());
    });
    return 0;
}
