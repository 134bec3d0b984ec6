/*
 * Plays a sample held whole in one AL buffer, with a copy of its bytes kept here so that it can be
 * edited. Duplicates share that sample until one of them is written to. A write goes through
 * lock(), which hands out a staging copy, and unlock(), which merges the written bytes, separates
 * a shared sample and uploads it again. stop() pauses, so play() goes on from the same place.
 */
#include "platform/openal_static_buffer.h"

#include <algorithm>
#include <cstring>

// One AL buffer with the bytes it was last given, shared by a static buffer and its duplicates.
class openal_sample_c {
public:
    openal_sample_c(openal_device_c& device_, const wave_format_s& format_, bool widen_,
                    std::vector<unsigned char> bytes_)
        : device(device_), format(format_), widen(widen_), bytes(std::move(bytes_))
    {
        alGenBuffers(1, &name);
        if (alGetError() != AL_NO_ERROR)
            name = 0;
    }
    ~openal_sample_c()
    {
        // Another context may be current by now, hence the bind. Once the device is closed it
        // fails, and the AL buffer has gone with the device.
        if (name && device.bind())
            alDeleteBuffers(1, &name);
    }
    openal_sample_c(const openal_sample_c&) = delete;
    openal_sample_c& operator=(const openal_sample_c&) = delete;

    // The buffer must be on no source.
    bool upload() { return upload_frames(name, format, widen, bytes.data(), bytes.size()); }

    openal_device_c& device;
    const wave_format_s format;
    const bool widen;
    std::vector<unsigned char> bytes;
    ALuint name = 0;
};

openal_static_buffer_c::openal_static_buffer_c(openal_device_c& device_, const buffer_description_s& description_,
                                               const wave_format_s& format_)
    : openal_voice_c(device_, description_, format_)
{
    if (!source)
        return;
    // The sample starts as zero bytes and is uploaded at once, so the source has a buffer before
    // the first lock.
    sample = std::make_shared<openal_sample_c>(device, format, widens(), std::vector<unsigned char>(description.size));
    if (!sample->name || !sample->upload())
        sample.reset();
    else
        alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->name));
}

openal_static_buffer_c::openal_static_buffer_c(const openal_static_buffer_c& original)
    : openal_voice_c(original.device, original.description, original.format), sample(original.sample)
{
    if (source)
        alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->name));
}

openal_static_buffer_c::~openal_static_buffer_c()
{
    if (source && device.bind()) {
        alSourceStop(source);
        // Taken off before the sample member is destroyed, since AL will not delete a buffer still
        // on a source.
        alSourcei(source, AL_BUFFER, 0);
    }
}

sound_result_e openal_static_buffer_c::lock(uint32_t offset, uint32_t count, sound_lock_s* region)
{
    staging = sample->bytes;
    locked_offset = offset;
    return lock_region(staging, offset, count, region);
}

bool openal_static_buffer_c::unlock(const sound_lock_s& region, uint32_t written)
{
    if (written > region.size1 + region.size2)
        return false;
    // Unchanged bytes need no upload, and a shared sample stays shared.
    if (written == 0 || staging == sample->bytes)
        return true;
    // AL buffers cannot change under a source, so a changed sample is uploaded again; one that is
    // shared with duplicates first becomes this buffer's own, leaving theirs as it was.
    const uint32_t first = std::min(written, region.size1);
    // A region past the end goes on at offset 0: in 1000 bytes, a lock of 300 at 900 with 250
    // written puts 100 at 900 and 150 at the start. Staged bytes beyond `written` are left out.
    std::vector<unsigned char> bytes = sample->bytes;
    std::memcpy(bytes.data() + locked_offset, staging.data() + locked_offset, first);
    std::memcpy(bytes.data(), staging.data(), written - first);
    if (!device.bind())
        return false;
    // Either way the sample then has one owner, so upload() has only its own source to detach.
    if (sample.use_count() > 1) {
        auto own = std::make_shared<openal_sample_c>(device, format, widens(), std::move(bytes));
        if (!own->name)
            return false;
        sample = std::move(own);
    } else {
        sample->bytes = std::move(bytes);
    }
    return upload();
}

// Stopping loses the position, so state and offset are read first. A playing source resumes there;
// a paused one is only given the offset, for the next play() to start from.
bool openal_static_buffer_c::upload()
{
    ALint state = AL_INITIAL;
    ALint offset = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetSourcei(source, AL_BYTE_OFFSET, &offset);
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    const bool uploaded = sample->upload();
    alSourcei(source, AL_BUFFER, static_cast<ALint>(sample->name));
    if (state == AL_PLAYING || state == AL_PAUSED) {
        alSourcei(source, AL_BYTE_OFFSET, offset);
        if (state == AL_PLAYING)
            alSourcePlay(source);
    }
    return uploaded && alGetError() == AL_NO_ERROR;
}

sound_result_e openal_static_buffer_c::play(bool looping)
{
    if (!device.bind())
        return sound_result_e::failed;
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // alSourcePlay() on a playing source would start it over, so a repeated play() changes only
    // the looping.
    if (state != AL_PLAYING)
        alSourcePlay(source);
    return alGetError() == AL_NO_ERROR ? sound_result_e::ok : sound_result_e::failed;
}

bool openal_static_buffer_c::stop()
{
    if (!device.bind())
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING)
        alSourcePause(source);
    return alGetError() == AL_NO_ERROR;
}

bool openal_static_buffer_c::set_position(uint32_t offset)
{
    if (offset >= sample->bytes.size() || !device.bind())
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // An offset set on a source that is not playing is kept by AL for the next play; for 0 the
    // rewind returns it to the beginning.
    if (state == AL_PLAYING || offset != 0)
        alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(offset));
    else
        alSourceRewind(source);
    return alGetError() == AL_NO_ERROR;
}
