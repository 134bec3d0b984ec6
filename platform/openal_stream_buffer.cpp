/*
 * Streams a ring of bytes that the caller keeps rewriting through one AL source, with one AL
 * buffer for each block of the ring. A write goes in through lock and unlock, which marks the
 * touched blocks as written; service() then takes back the blocks AL has finished and, while
 * playing, queues written ones in ring order. Progress is made in service(), which unlock, play,
 * set_position during play and an event's test() all call. The stream and its events point at each
 * other, so whichever is destroyed first unhooks itself from the other.
 */
#include "platform/openal_stream_buffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds only a reference, so it must not outlive the stream that made it.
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

}  // namespace

openal_stream_buffer_c::openal_stream_buffer_c(openal_device_c& device_, const buffer_description_s& description_,
                                               const wave_format_s& format_)
    : openal_voice_c(device_, description_, format_), ring(description_.size)
{
    // Without positions the ring is a single block. If an AL buffer can't be made the list is left
    // empty, and valid() then reports false.
    if (source && !make_blocks({}))
        blocks.clear();
}

openal_stream_buffer_c::~openal_stream_buffer_c()
{
    // Events may outlive the stream. Clearing owner before the early return keeps them from
    // calling a destroyed object, even when AL can't be reached.
    for (const auto& position : positions)
        static_cast<openal_event_c*>(position.event)->owner = nullptr;
    if (!source || !device.bind())
        return;
    // AL refuses to delete a buffer that is still attached to a source, and the source itself goes
    // later, in the base destructor.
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
    // With both ends added and duplicates dropped, the blocks cover the whole ring and none is
    // empty. A ring of 8000 bytes cut at 4000 and 0 gives the blocks 0 to 4000 and 4000 to 8000.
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
    // AL rejects a change of AL_BUFFER on a playing or paused source, so the stop comes first.
    // Setting it to 0 releases the whole queue at once, and no events are raised for it.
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
    // Part 1 points into the ring, so its distance from the start is the locked offset; part 2
    // starts at 0. In a ring of 8000, a lock of 3000 at 6000 with 2500 written marks 6000 to 8000
    // and then 0 to 500.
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
    // AL takes whole frames only. With frames of 4 bytes, a block of 1002 sends 1000 and carries
    // 2; the next block of 1002 then sends all 1004. The upload must precede the queueing, because
    // AL won't change the data of a queued buffer.
    carry.insert(carry.end(), ring.begin() + block.begin, ring.begin() + block.end);
    const size_t whole = carry.size() / format.block_align * format.block_align;
    upload_frames(block.buffer, format, widens(), carry.data(), whole);
    carry.erase(carry.begin(), carry.begin() + static_cast<std::ptrdiff_t>(whole));
    alSourceQueueBuffers(source, 1, &block.buffer);
    block.queued = true;
    // Keeps the block from being queued again until it is marked as written once more.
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
                // Positions lie below the ring's size, so the end of the last block counts as
                // position 0. With cuts at 0 and 4000 in a ring of 8000, the first block raises
                // the event at 4000 and the second the one at 0.
                raise_events_at(block.end == ring.size() ? 0 : block.end);
                break;
            }
    }
    if (!playing)
        return;
    bool any_queued = false;
    for (;;) {
        // Stopping at the first block that is stale or still queued keeps ring order, and ends the
        // loop after one round at the latest.
        block_s& block = blocks[next_to_queue];
        if (!block.written || block.queued)
            break;
        queue_block(block);
        next_to_queue = (next_to_queue + 1) % blocks.size();
        // Played once, a ring ends at its end.
        if (next_to_queue == 0 && !looping) {
            // Otherwise the next service() would start the ring over.
            for (block_s& rest : blocks)
                rest.written = false;
            break;
        }
    }
    for (const block_s& block : blocks)
        any_queued = any_queued || block.queued;
    ALint state = AL_INITIAL;
    // A source stops by itself when its queue runs dry, and stop() leaves it paused; playing
    // restarts the one and resumes the other.
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && any_queued)
        alSourcePlay(source);
}

sound_result_e openal_stream_buffer_c::play(bool loop)
{
    // Set before service(), which queues nothing unless playing is true.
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
    // Pausing keeps the queue, so a later play goes on from the same place.
    alSourcePause(source);
    return alGetError() == AL_NO_ERROR;
}

bool openal_stream_buffer_c::set_position(uint32_t offset)
{
    if (offset >= ring.size() || !device.bind())
        return false;
    // Everything in the ring plays again from the block that holds the new position.
    unqueue_all();
    // The carried bytes belong to the old position and would shift the frames that follow.
    carry.clear();
    next_to_queue = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].written = true;
        // Playback starts at the block's beginning: with blocks of 4000, offset 5000 plays from
        // 4000.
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
    // Cutting the ring anew empties the queue and deletes its buffers, so it is refused during
    // play.
    if (playing || !device.bind())
        return false;
    std::vector<uint32_t> cuts;
    for (uint32_t i = 0; i < count; ++i) {
        // Checked before anything changes, so a refusal keeps the old positions. It also rejects
        // null events, and the static casts elsewhere rely on it.
        if (given[i].offset >= ring.size() || !dynamic_cast<openal_event_c*>(given[i].event))
            return false;
        cuts.push_back(given[i].offset);
    }
    // The old events are released before the new ones are claimed, so an event in both lists ends
    // up owned.
    for (const auto& position : positions)
        static_cast<openal_event_c*>(position.event)->owner = nullptr;
    positions.assign(given, given + count);
    for (const auto& position : positions)
        static_cast<openal_event_c*>(position.event)->owner = this;
    return make_blocks(std::move(cuts));
}

void openal_stream_buffer_c::forget(openal_event_c* event)
{
    // One event may stand at several positions, and all of them go. The ring stays cut as it was.
    positions.erase(std::remove_if(positions.begin(), positions.end(),
                                   [event](const sound_notify_i::position_s& p) { return p.event == event; }),
                    positions.end());
}

openal_event_c::~openal_event_c()
{
    if (owner)
        owner->forget(this);
}

bool openal_event_c::test()
{
    if (owner)
        owner->service();
    // Reading resets the flag, so several blocks finished between two tests count as one.
    const bool was_raised = raised;
    raised = false;
    return was_raised;
}
