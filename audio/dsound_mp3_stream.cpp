/*
 * Feeds the streaming ring from an MP3 file. The constructor loads the file, opens the decoder on
 * the bytes in memory and builds the ring last, because build_ring() calls read_data() at once for
 * the first fill. Later refills carry on from where the decoder stands.
 */
#include "audio/dsound_mp3_stream.h"

#include "audio/audio_platform.h"
#include "core/error.h"
#include "core/module_tags.h"

#include <cstring>

namespace {

constexpr int32_t id3v1_tag_size = 128;

}  // namespace

dsound_mp3_stream_c::dsound_mp3_stream_c(dsound_system_c& system_, const char* given_name, float buffer_length,
                                         int32_t block_count, uint8_t flags_)
    : sound_source_c(flags_), dsound_stream_c(system_), name(given_name), file(given_name)
{
    // An ID3 version 1 tag at the end is not music.
    size_t music_size = static_cast<size_t>(file.size);
    // The size is tested first so that the comparison cannot read before the start of a short
    // file. A tagged file of 5000 bytes leaves 4872 for the decoder.
    if (file.size >= id3v1_tag_size && std::memcmp(file.data + file.size - id3v1_tag_size, "TAG", 3) == 0)
        music_size -= id3v1_tag_size;
    audio_platform_i* platform = current_audio_platform();
    decoder = platform ? platform->create_mp3_decoder() : nullptr;
    // Having no platform ends in the same fatal error as a file the decoder cannot open.
    if (!decoder || !decoder->open(file.data, music_size))
        fatal(module_audio, given_name, "Could not open audio mpeg!");
    const uint16_t channels = decoder->stereo() ? 2 : 1;
    build_ring(given_name, wave_format_s::make_pcm(channels, decoder->rate(), 16), buffer_length, block_count);
}

// The ring goes before the decoder and the file it reads.
dsound_mp3_stream_c::~dsound_mp3_stream_c() { release_ring(); }

uint32_t dsound_mp3_stream_c::read_data(void* destination, uint32_t count)
{
    return static_cast<uint32_t>(decoder->read(destination, count));
}

size_t dsound_mp3_stream_c::memory_used() const
{
    // Counts the whole file, tag included, and the ring, but not the decoder's own memory.
    return static_cast<size_t>(file.size) + static_cast<size_t>(block_size) * static_cast<size_t>(blocks);
}

void dsound_mp3_stream_c::dump(std::ostream& out) const
{
    out << "DIRECTSOUND MP3 STREAM\n";
    sound_source_c::dump(out);
    out << "File \"" << name << "\"\nChannels: " << format.channels << "\nFrequency: " << format.samples_per_second
        << "\nBits: 16\nSize: " << file.size / 1024
        << " kB\nBuffer Size: " << static_cast<int64_t>(block_size) * blocks / 1024 << " kB\nBlocks: " << blocks
        << '\n';
}
