#define AL_ALEXT_PROTOTYPES
#include "platform/openal_voice.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Gives AL the whole frames of `bytes`. A mono sound that is not placed in 3D goes up as stereo with
// both channels alike, so that it reaches both speakers at full level, as a centred sound should.
bool upload_frames(ALuint buffer, const wave_format_s& format, bool widen, const unsigned char* bytes, size_t size)
{
    const size_t frame = format.block_align;
    const size_t whole = size / frame * frame;
    const auto rate = static_cast<ALsizei>(format.samples_per_second);
    const bool is_8_bit = format.bits_per_sample == 8;
    if (!widen) {
        const ALenum layout = format.channels == 1 ? (is_8_bit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                                   : (is_8_bit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        alBufferData(buffer, layout, bytes, static_cast<ALsizei>(whole), rate);
    } else {
        std::vector<unsigned char> wide(whole * 2);
        for (size_t at = 0; at < whole; at += frame) {
            std::memcpy(wide.data() + 2 * at, bytes + at, frame);
            std::memcpy(wide.data() + 2 * at + frame, bytes + at, frame);
        }
        alBufferData(buffer, is_8_bit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16, wide.data(),
                     static_cast<ALsizei>(wide.size()), rate);
    }
    return alGetError() == AL_NO_ERROR;
}

// Where a pan puts the sound, in radians to the right of straight ahead: the angle whose
// equal-power split gives the channels the pan's ratio. The mixer's own panning law does the rest.
float azimuth_of(int32_t pan)
{
    const double ratio = std::pow(10.0, pan / 2000.0);  // right over left
    return static_cast<float>(2.0 * std::atan(ratio) - std::numbers::pi / 2.0);
}

// Hands out `count` bytes of `memory` from `offset`, in two parts when they wrap around its end.
sound_result_e lock_region(std::vector<unsigned char>& memory, uint32_t offset, uint32_t count, sound_lock_s* region)
{
    const auto size = static_cast<uint32_t>(memory.size());
    if (offset >= size || count == 0 || count > size)
        return sound_result_e::failed;
    region->part1 = memory.data() + offset;
    region->size1 = std::min(count, size - offset);
    region->part2 = region->size1 < count ? memory.data() : nullptr;
    region->size2 = count - region->size1;
    return sound_result_e::ok;
}

bool is_distance(float d) { return std::isfinite(d) && d >= 0.0f; }
bool is_finite(const vec3_c& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

class openal_buffer_3d_c : public sound_buffer_3d_i {
public:
    explicit openal_buffer_3d_c(openal_voice_c::placement_s& pending_) : pending(pending_) {}

    bool set_min_distance(float distance) override
    {
        if (!is_distance(distance))
            return false;
        pending.min_distance = distance;
        return true;
    }
    bool set_max_distance(float distance) override
    {
        if (!is_distance(distance))
            return false;
        pending.max_distance = distance;
        return true;
    }
    bool set_position(const vec3_c& position) override
    {
        if (!is_finite(position))
            return false;
        pending.position = position;
        return true;
    }
    bool set_velocity(const vec3_c& velocity) override
    {
        if (!is_finite(velocity))
            return false;
        pending.velocity = velocity;
        return true;
    }

private:
    openal_voice_c::placement_s& pending;
};

class openal_notify_c : public sound_notify_i {
public:
    explicit openal_notify_c(openal_stream_buffer_c& stream_) : stream(stream_) {}
    bool set_positions(const position_s* positions, uint32_t count) override
    {
        return stream.set_positions(positions, count);
    }

private:
    openal_stream_buffer_c& stream;
};

} // namespace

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

// The voice.

openal_voice_c::openal_voice_c(openal_device_c& device_, const buffer_description_s& description_,
                               const wave_format_s& format_)
    : device(device_), description(description_), format(format_)
{
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        source = 0;
        return;
    }
    if (is_3d()) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcef(source, AL_REFERENCE_DISTANCE, pending.min_distance);
        alSourcef(source, AL_MAX_DISTANCE, pending.max_distance);
    } else {
        // A sound without 3D control plays where the listener is, straight to the speakers.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    device.add_voice(this);
}

openal_voice_c::~openal_voice_c()
{
    device.remove_voice(this);
    if (source && device.bind())
        alDeleteSources(1, &source);
}

void openal_voice_c::apply_gain() { alSourcef(source, AL_GAIN, muted ? 0.0f : gain_of(volume)); }

bool openal_voice_c::set_volume(int32_t hundredths_db)
{
    if (!(description.flags & buffer_control_volume) || hundredths_db < volume_min || hundredths_db > volume_max ||
        !device.bind())
        return false;
    volume = hundredths_db;
    apply_gain();
    return alGetError() == AL_NO_ERROR;
}

bool openal_voice_c::set_pan(int32_t pan)
{
    if (!(description.flags & buffer_control_pan) || pan < pan_left || pan > pan_right || !device.bind())
        return false;
    // Centred, the sound goes straight to the speakers; panned, through two virtual speakers turned
    // toward the louder side.
    const float azimuth = azimuth_of(pan);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, pan == 0 ? AL_TRUE : AL_FALSE);
    const float spread = static_cast<float>(std::numbers::pi / 6.0);
    const ALfloat angles[2] = {spread - azimuth, -spread - azimuth};
    alSourcefv(source, AL_STEREO_ANGLES, angles);
    return alGetError() == AL_NO_ERROR;
}

bool openal_voice_c::set_frequency(uint32_t hz)
{
    if (!(description.flags & buffer_control_frequency) ||
        (hz != frequency_original && (hz < frequency_min || hz > frequency_max)) || !device.bind())
        return false;
    const float pitch = hz == frequency_original ? 1.0f : static_cast<float>(hz) / format.samples_per_second;
    alSourcef(source, AL_PITCH, pitch);
    return alGetError() == AL_NO_ERROR;
}

std::unique_ptr<sound_buffer_3d_i> openal_voice_c::buffer_3d()
{
    if (!is_3d())
        return nullptr;
    return std::make_unique<openal_buffer_3d_c>(pending);
}

void openal_voice_c::commit(const vec3_c& listener)
{
    const placement_s& p = pending;
    alSourcef(source, AL_REFERENCE_DISTANCE, p.min_distance);
    alSourcef(source, AL_MAX_DISTANCE, p.max_distance);
    alSource3f(source, AL_POSITION, p.position.x, p.position.y, -p.position.z);
    alSource3f(source, AL_VELOCITY, p.velocity.x, p.velocity.y, -p.velocity.z);
    const bool was_muted = muted;
    if (description.flags & buffer_mute_3d_at_max_distance) {
        const double dx = p.position.x - listener.x;
        const double dy = p.position.y - listener.y;
        const double dz = p.position.z - listener.z;
        muted = std::sqrt(dx * dx + dy * dy + dz * dz) > p.max_distance;
    }
    if (muted != was_muted)
        apply_gain();
}

// Static buffers.

openal_static_buffer_c::openal_static_buffer_c(openal_device_c& device_, const buffer_description_s& description_,
                                               const wave_format_s& format_)
    : openal_voice_c(device_, description_, format_)
{
    if (!source)
        return;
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
    if (written == 0 || staging == sample->bytes)
        return true;
    // AL buffers cannot change under a source, so a changed sample is uploaded again; one that is
    // shared with duplicates first becomes this buffer's own, leaving theirs as it was.
    const uint32_t first = std::min(written, region.size1);
    std::vector<unsigned char> bytes = sample->bytes;
    std::memcpy(bytes.data() + locked_offset, staging.data() + locked_offset, first);
    std::memcpy(bytes.data(), staging.data(), written - first);
    if (!device.bind())
        return false;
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
    if (state == AL_PLAYING || offset != 0)
        alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(offset));
    else
        alSourceRewind(source);
    return alGetError() == AL_NO_ERROR;
}

// Streaming buffers.

openal_stream_buffer_c::openal_stream_buffer_c(openal_device_c& device_, const buffer_description_s& description_,
                                               const wave_format_s& format_)
    : openal_voice_c(device_, description_, format_), ring(description_.size)
{
    if (source && !make_blocks({}))
        blocks.clear();
}

openal_stream_buffer_c::~openal_stream_buffer_c()
{
    for (const auto& position : positions)
        static_cast<openal_event_c*>(position.event)->owner = nullptr;
    if (!source || !device.bind())
        return;
    unqueue_all();
    for (const block_s& block : blocks)
        alDeleteBuffers(1, &block.buffer);
}

bool openal_stream_buffer_c::make_blocks(std::vector<uint32_t> cuts)
{
    unqueue_all();
    for (const block_s& block : blocks)
        alDeleteBuffers(1, &block.buffer);
    blocks.clear();
    cuts.push_back(0);
    cuts.push_back(static_cast<uint32_t>(ring.size()));
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        block_s block;
        block.begin = cuts[i];
        block.end = cuts[i + 1];
        block.written = true;
        alGenBuffers(1, &block.buffer);
        if (alGetError() != AL_NO_ERROR)
            return false;
        blocks.push_back(block);
    }
    next_to_queue = 0;
    carry.clear();
    return true;
}

void openal_stream_buffer_c::unqueue_all()
{
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    for (block_s& block : blocks)
        block.queued = false;
}

sound_result_e openal_stream_buffer_c::lock(uint32_t offset, uint32_t count, sound_lock_s* region)
{
    return lock_region(ring, offset, count, region);
}

bool openal_stream_buffer_c::unlock(const sound_lock_s& region, uint32_t written)
{
    if (written > region.size1 + region.size2)
        return false;
    const auto mark = [this](uint32_t from, uint32_t to) {
        for (block_s& block : blocks)
            if (block.begin < to && block.end > from)
                block.written = true;
    };
    const auto offset = static_cast<uint32_t>(static_cast<unsigned char*>(region.part1) - ring.data());
    const uint32_t first = std::min(written, region.size1);
    if (first)
        mark(offset, offset + first);
    if (written > first)
        mark(0, written - first);
    service();
    return true;
}

void openal_stream_buffer_c::queue_block(block_s& block)
{
    carry.insert(carry.end(), ring.begin() + block.begin, ring.begin() + block.end);
    const size_t whole = carry.size() / format.block_align * format.block_align;
    upload_frames(block.buffer, format, widens(), carry.data(), whole);
    carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(whole));
    alSourceQueueBuffers(source, 1, &block.buffer);
    block.queued = true;
    block.written = false;
}

void openal_stream_buffer_c::raise_events_at(uint32_t offset)
{
    for (const auto& position : positions)
        if (position.offset == offset)
            static_cast<openal_event_c*>(position.event)->raised = true;
}

void openal_stream_buffer_c::service()
{
    if (blocks.empty() || !device.bind())
        return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint name = 0;
        alSourceUnqueueBuffers(source, 1, &name);
        for (block_s& block : blocks)
            if (block.buffer == name && block.queued) {
                block.queued = false;
                raise_events_at(block.end == ring.size() ? 0 : block.end);
                break;
            }
    }
    if (!playing)
        return;
    bool any_queued = false;
    for (;;) {
        block_s& block = blocks[next_to_queue];
        if (!block.written || block.queued)
            break;
        queue_block(block);
        next_to_queue = (next_to_queue + 1) % blocks.size();
        // Played once, a ring ends at its end.
        if (next_to_queue == 0 && !looping) {
            for (block_s& rest : blocks)
                rest.written = false;
            break;
        }
    }
    for (const block_s& block : blocks)
        any_queued = any_queued || block.queued;
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && any_queued)
        alSourcePlay(source);
}

sound_result_e openal_stream_buffer_c::play(bool loop)
{
    playing = true;
    looping = loop;
    service();
    return device.bind() && alGetError() == AL_NO_ERROR ? sound_result_e::ok : sound_result_e::failed;
}

bool openal_stream_buffer_c::stop()
{
    playing = false;
    if (!device.bind())
        return false;
    alSourcePause(source);
    return alGetError() == AL_NO_ERROR;
}

bool openal_stream_buffer_c::set_position(uint32_t offset)
{
    if (offset >= ring.size() || !device.bind())
        return false;
    // Everything in the ring plays again from the block that holds the new position.
    unqueue_all();
    carry.clear();
    next_to_queue = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].written = true;
        if (blocks[i].begin <= offset && offset < blocks[i].end)
            next_to_queue = i;
    }
    if (playing)
        service();
    return alGetError() == AL_NO_ERROR;
}

std::unique_ptr<sound_notify_i> openal_stream_buffer_c::notify() { return std::make_unique<openal_notify_c>(*this); }

bool openal_stream_buffer_c::set_positions(const sound_notify_i::position_s* given, uint32_t count)
{
    if (playing || !device.bind())
        return false;
    std::vector<uint32_t> cuts;
    for (uint32_t i = 0; i < count; ++i) {
        if (given[i].offset >= ring.size() || !dynamic_cast<openal_event_c*>(given[i].event))
            return false;
        cuts.push_back(given[i].offset);
    }
    for (const auto& position : positions)
        static_cast<openal_event_c*>(position.event)->owner = nullptr;
    positions.assign(given, given + count);
    for (const auto& position : positions)
        static_cast<openal_event_c*>(position.event)->owner = this;
    return make_blocks(std::move(cuts));
}

void openal_stream_buffer_c::forget(openal_event_c* event)
{
    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [event](const sound_notify_i::position_s& p) { return p.event == event; }),
                    positions.end());
}

// Events.

openal_event_c::~openal_event_c()
{
    if (owner)
        owner->forget(this);
}

bool openal_event_c::test()
{
    if (owner)
        owner->service();
    const bool was_raised = raised;
    raised = false;
    return was_raised;
}
