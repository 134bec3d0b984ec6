/*
 * Finds the samples in a RIFF WAVE file and hands out copies of them. Both kinds of wave pass the
 * loaded file through parse(), which checks the chunks and returns the format with the offset and
 * size of the samples. One kind copies the samples once and serves every read() from memory; the
 * other keeps the size and format, and loads and parses the file again on each read().
 */
#include "audio/wave.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/fsfile.h"

#include <cstdlib>
#include <cstring>

namespace {

// Where the samples of a checked file are.
struct wave_chunks_s {
    wave_format_s format;
    uint32_t data_offset = 0;
    uint32_t data_size = 0;
};

bool is_riff_wave(const ifsfile_c& file)
{
    // The size test comes first because the comparisons read up to byte 12; parse() also relies on
    // it to read the length at byte 4.
    return file.size >= 12 && std::memcmp(file.data, "RIFF", 4) == 0 && std::memcmp(file.data + 8, "WAVE", 4) == 0;
}

// Finds the first "fmt " chunk and the first "data" chunk with samples (or the last empty one). A
// chunk whose bytes are read must lie within the file, whatever the sizes declared around it say.
wave_chunks_s parse(const ifsfile_c& file, const char* name)
{
    if (!is_riff_wave(file))
        fatal(module_audio, name, "Unknown file format!");
    const uint64_t file_size = static_cast<uint64_t>(file.size);
    // The declared length leaves out the first 8 bytes: a 144-byte file declares 136. The sum is
    // done in 64 bits so that a length near 4 GiB cannot wrap and pass the check.
    const uint64_t riff_end = 8 + static_cast<uint64_t>(read_le32(file.data + 4));
    if (riff_end > file_size)
        fatal(module_audio, name, "Unexpected end of file!");

    wave_chunks_s found;
    bool have_format = false;
    bool have_data = false;
    uint64_t data_end = 0;
    bool done = false;
    // Each pass moves on by at least the 8-byte header, so zero-sized chunks cannot stall the
    // loop.
    for (uint64_t at = 12; !done && at + 8 <= riff_end;) {
        const unsigned char* header = file.data + at;
        const uint64_t size = read_le32(header + 4);
        const uint64_t body = at + 8;
        if (std::memcmp(header, "fmt ", 4) == 0 && !have_format) {
            const uint64_t kept = size < wave_format_s::record_size ? size : wave_format_s::record_size;
            if (size < 14 || body + kept > file_size)
                fatal(module_audio, name, "Unexpected end of file!");
            // Zeroed first, so a format chunk shorter than the record leaves the missing fields at
            // zero.
            unsigned char record[wave_format_s::record_size] = {};
            std::memcpy(record, file.data + body, static_cast<size_t>(kept));
            found.format = wave_format_s::from_bytes(record);
            have_format = true;
            // Handles samples that come before the format. An empty data chunk does not end the
            // scan here, so a later one with samples can still replace it.
            done = have_data && found.data_size != 0;
        } else if (std::memcmp(header, "data", 4) == 0 && (!have_data || found.data_size == 0)) {
            found.data_offset = static_cast<uint32_t>(body);
            found.data_size = static_cast<uint32_t>(size);
            data_end = body + size;
            have_data = true;
            done = have_format;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a body at 44
        // with size 5 puts the next header at 50.
        at = body + size + (size & 1);
    }
    if (!done)
        fatal(module_audio, name, "File does not contain any sample!");
    // The copies made by both wave classes depend on this check, since they do not test the range
    // themselves.
    if (data_end > file_size)
        fatal(module_audio, name, "Unexpected end of file!");
    return found;
}

}  // namespace

wave_in_memory_c::wave_in_memory_c(const char* name)
{
    const ifsfile_c file(name);
    const wave_chunks_s chunks = parse(file, name);
    wave_format = chunks.format;
    // malloc, not new: a size the system cannot give is this file's report.
    data = static_cast<unsigned char*>(std::malloc(chunks.data_size ? chunks.data_size : 1));
    // At least one byte was requested, so null means failure even for an empty sample; malloc(0)
    // may return null on success.
    if (!data)
        fatal(module_audio, name, "Out of memory!");
    if (chunks.data_size)
        std::memcpy(data, file.data + chunks.data_offset, chunks.data_size);
    data_size = chunks.data_size;
}

wave_in_memory_c::~wave_in_memory_c() { std::free(data); }

uint32_t wave_in_memory_c::read(void* destination)
{
    // An empty data chunk may be read into no buffer at all.
    if (data_size)
        std::memcpy(destination, data, data_size);
    return data_size;
}

wave_on_disk_c::wave_on_disk_c(const char* given_name) : name(given_name)
{
    const ifsfile_c file(given_name);
    const wave_chunks_s chunks = parse(file, given_name);
    wave_format = chunks.format;
    data_size = chunks.data_size;
}

uint32_t wave_on_disk_c::read(void* destination)
{
    const ifsfile_c file(name.c_str());
    // A lost signature quietly gives 0, but damage found further in still ends in a fatal report
    // from parse().
    if (!is_riff_wave(file))
        return 0;
    const wave_chunks_s chunks = parse(file, name.c_str());
    // The caller's buffer was sized by the first load: with 1000 bytes then and 1500 now, 1000 are
    // copied; with 600 now, the last 400 bytes of the buffer stay untouched.
    const uint32_t count = chunks.data_size < data_size ? chunks.data_size : data_size;
    if (count)
        std::memcpy(destination, file.data + chunks.data_offset, count);
    return count;
}
