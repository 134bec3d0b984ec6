/*
 * Plays a whole wave from a device buffer of the wave's size. The wave is taken before the buffer
 * is made, since it gives the format and size and create_buffer() already calls read_data().
 */
#include "audio/dsound_source.h"

#include "audio/dsound_system.h"

#include <cstring>
#include <vector>

dsound_source_c::dsound_source_c(dsound_system_c& system_, const char* name, uint8_t flags_)
    : sound_source_c(flags_), dsound_buffer_c(system_), wave(system_, name)
{
    create_buffer(name, wave->format(), wave->size(), false);
}

// The buffer goes back before the wave reference does.
dsound_source_c::~dsound_source_c() { release(); }

uint32_t dsound_source_c::read_data(void* destination, uint32_t count)
{
    // wave->read() is given no size, so it may write straight to the destination only when the
    // whole wave fits there. A smaller request goes through a temporary copy.
    if (count >= wave->size())
        return wave->read(destination);
    std::vector<unsigned char> whole(wave->size());
    const uint32_t given = wave->read(whole.data());
    const uint32_t n = given < count ? given : count;
    std::memcpy(destination, whole.data(), n);
    return n;
}

void dsound_source_c::dump(std::ostream& out) const
{
    out << "DIRECTSOUND SOURCE\n";
    sound_source_c::dump(out);
    const wave_format_s& format = wave->format();
    // 16-bit stereo at 44100 Hz gives 176400 bytes per second; a rate of zero prints 0 s instead
    // of dividing by it.
    const double bytes_per_second =
        static_cast<double>(format.channels) * format.samples_per_second * format.bits_per_sample / 8.0;
    out << "Channels: " << format.channels << "\nFrequency: " << format.samples_per_second
        << "\nBits: " << format.bits_per_sample << "\nSize: " << wave->size() / 1024
        << " kB\nTime: " << (bytes_per_second > 0 ? wave->size() / bytes_per_second : 0.0) << " s\n";
}
