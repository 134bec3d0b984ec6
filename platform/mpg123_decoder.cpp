#include "platform/mpg123_decoder.h"

#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <sys/types.h>

namespace {

ssize_t read_memory(void* handle, void* destination, size_t count)
{
    auto* memory = static_cast<mpg123_decoder_c::memory_s*>(handle);
    const size_t left = memory->size - memory->at;
    const size_t n = count < left ? count : left;
    std::memcpy(destination, memory->data + memory->at, n);
    memory->at += n;
    return static_cast<ssize_t>(n);
}

off_t seek_memory(void* handle, off_t offset, int whence)
{
    auto* memory = static_cast<mpg123_decoder_c::memory_s*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(memory->at);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(memory->size);
    else if (whence != SEEK_SET)
        return -1;
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(memory->size))
        return -1;
    memory->at = static_cast<size_t>(target);
    return target;
}

// The library needs its process-wide set-up once before the first handle.
bool library_ready()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

}  // namespace

mpg123_decoder_c::mpg123_decoder_c()
{
    if (library_ready())
        handle = mpg123_new(nullptr, nullptr);
    if (handle)
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
}

mpg123_decoder_c::~mpg123_decoder_c()
{
    if (!handle)
        return;
    mpg123_close(handle);
    mpg123_delete(handle);
}

bool mpg123_decoder_c::open(const unsigned char* data, size_t size)
{
    if (!handle)
        return false;
    mpg123_close(handle);
    memory = {data, size, 0};
    ended = false;
    if (mpg123_replace_reader_handle(handle, read_memory, seek_memory, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, &memory) != MPG123_OK)
        return false;
    long rate = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return false;
    // Keep the stream's own rate and channels, as 16-bit samples, whatever later frames say.
    mpg123_format_none(handle);
    if (mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return false;
    sample_rate = static_cast<uint32_t>(rate);
    return true;
}

size_t mpg123_decoder_c::read(void* destination, size_t count)
{
    // A frame may decode to nothing; a run of such answers is taken as the end, never a hang.
    constexpr int empty_reads_allowed = 64;
    auto* out = static_cast<unsigned char*>(destination);
    size_t total = 0;
    int empty_reads = 0;
    while (!ended && total < count) {
        size_t done = 0;
        const int result = mpg123_read(handle, out + total, count - total, &done);
        total += done;
        empty_reads = done ? 0 : empty_reads + 1;
        // The end of the stream, or a fault the library cannot decode past, ends the music.
        if ((result != MPG123_OK && result != MPG123_NEW_FORMAT) || empty_reads > empty_reads_allowed)
            ended = true;
    }
    return total;
}
