/*
 * Cuts incoming samples of varying length into fixed 10 ms AL buffers and plays them as a queue on
 * one source. queue() first reclaims played buffers, then fills and queues as many as the pending
 * samples allow, then either drops everything because too much waits or starts the source if it is
 * not playing. The deque of frame counts mirrors the source's own queue, so both must grow and
 * shrink together.
 */
#include "platform/openal_output.h"

#include <algorithm>

namespace {

// Buffers of 10 ms; playing starts with 60 ms queued, and more than 250 ms waiting is dropped.
constexpr uint32_t buffers_per_second = 100;
// At 44100 Hz a buffer is 441 frames, playing starts at 2646 frames (6 buffers), and more than
// 11025 is dropped, which happens at the 26th buffer.
constexpr uint32_t start_ms = 60;
constexpr uint32_t most_ms = 250;

// The loopback device the demo mixes on has a context of its own: ours is current only while we
// speak to the output, and the one before it is put back.
class context_scope_c {
public:
    explicit context_scope_c(ALCcontext* ours) : previous(alcGetCurrentContext())
    {
        if (previous != ours)
            alcMakeContextCurrent(ours);
    }
    ~context_scope_c()
    {
        if (alcGetCurrentContext() != previous)
            alcMakeContextCurrent(previous);
    }
    context_scope_c(const context_scope_c&) = delete;
    context_scope_c& operator=(const context_scope_c&) = delete;

private:
    ALCcontext* previous;
};

}  // namespace

// Each early return leaves source 0, so ok() is false; the destructor releases whatever was
// already made.
openal_output_c::openal_output_c(uint16_t channels_, uint32_t frequency_) : channel_count(channels_), rate(frequency_)
{
    if ((channels_ != 1 && channels_ != 2) || frequency_ == 0 || frequency_ > 384000)
        return;
    device = alcOpenDevice(nullptr);
    if (!device)
        return;
    const ALCint attributes[] = {ALC_FREQUENCY, static_cast<ALCint>(frequency_), 0};
    context = alcCreateContext(device, attributes);
    if (!context)
        return;
    const context_scope_c scope(context);
    alGetError();
    ALuint made = 0;
    alGenSources(1, &made);
    if (alGetError() == AL_NO_ERROR)
        source = made;
}

openal_output_c::~openal_output_c()
{
    if (context) {
        {
            // This block ends the scope before the context is destroyed. Stopping marks the queued
            // buffers as played, so reclaim() can move them to spare; AL refuses to delete a
            // buffer that is still on a source.
            const context_scope_c scope(context);
            if (source) {
                alSourceStop(source);
                reclaim();
                alDeleteSources(1, &source);
            }
            if (!spare.empty())
                alDeleteBuffers(static_cast<ALsizei>(spare.size()), spare.data());
        }
        if (alcGetCurrentContext() == context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device)
        alcCloseDevice(device);
}

// Needs this object's context current. AL hands buffers back oldest first, so the front of queued
// is the one returned.
void openal_output_c::reclaim()
{
    ALint played = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &played);
    for (; played > 0 && !queued.empty(); --played) {
        ALuint name = 0;
        alSourceUnqueueBuffers(source, 1, &name);
        if (alGetError() != AL_NO_ERROR)
            break;
        spare.push_back(name);
        queued.pop_front();
    }
}

uint32_t openal_output_c::queued_frames() const
{
    uint32_t total = 0;
    for (const uint32_t frames : queued)
        total += frames;
    return total;
}

void openal_output_c::queue(const int16_t* samples, uint32_t frames)
{
    if (!ok() || frames == 0)
        return;
    const context_scope_c scope(context);
    alGetError();
    reclaim();
    // At 44100 Hz, three calls of 735 frames queue 1, 2 and 2 buffers, leaving 294, 147 and 0
    // frames pending.
    pending.insert(pending.end(), samples, samples + static_cast<size_t>(frames) * channel_count);

    // At least one frame: below 100 Hz the division gives 0 and the loop would never end.
    const uint32_t buffer_frames = std::max<uint32_t>(1, rate / buffers_per_second);
    const size_t buffer_samples = static_cast<size_t>(buffer_frames) * channel_count;
    size_t used = 0;
    while (pending.size() - used >= buffer_samples) {
        ALuint name = 0;
        if (!spare.empty()) {
            name = spare.back();
            spare.pop_back();
        } else {
            alGenBuffers(1, &name);
            if (alGetError() != AL_NO_ERROR)
                break;
        }
        alBufferData(name, channel_count == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pending.data() + used,
                     static_cast<ALsizei>(buffer_samples * sizeof(int16_t)), static_cast<ALsizei>(rate));
        alSourceQueueBuffers(source, 1, &name);
        // `used` has not moved, so these samples stay pending for the next call.
        if (alGetError() != AL_NO_ERROR) {
            spare.push_back(name);
            break;
        }
        queued.push_back(buffer_frames);
        used += buffer_samples;
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));

    const uint32_t waiting = queued_frames();
    if (waiting > static_cast<uint64_t>(rate) * most_ms / 1000) {
        flush();
        return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Covers a source that has not started and one that ran dry; both wait until 60 ms are queued.
    if (state != AL_PLAYING && waiting >= static_cast<uint64_t>(rate) * start_ms / 1000)
        alSourcePlay(source);
}

void openal_output_c::flush()
{
    pending.clear();
    if (!ok())
        return;
    const context_scope_c scope(context);
    // A stopped source counts every queued buffer as played.
    alSourceStop(source);
    reclaim();
}
