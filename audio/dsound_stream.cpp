/*
 * Keeps a looping device buffer supplied with data. build_ring() cuts the buffer into equal blocks
 * with an event at the end of each; update() counts the raised events from next_block on, refills
 * those blocks and moves next_block past them. It has to be called before the ring has played
 * through, or old blocks are heard again. Once data runs short, end_block marks where to stop and
 * nothing more is read.
 */
#include "audio/dsound_stream.h"

#include "audio/dsound_system.h"
#include "core/error.h"
#include "core/module_tags.h"

dsound_stream_c::dsound_stream_c(dsound_system_c& system_) : sound_source_c(0), dsound_buffer_c(system_) {}

dsound_stream_c::~dsound_stream_c() { release_ring(); }

void dsound_stream_c::release_ring()
{
    events.clear();
    notify.reset();
    release();
}

void dsound_stream_c::build_ring(const char* name, const wave_format_s& ring_format, float buffer_length,
                                 int32_t block_count)
{
    release_ring();
    format = ring_format;
    const double total = static_cast<double>(ring_format.channels) * buffer_length * ring_format.samples_per_second *
                         ring_format.bits_per_sample * 0.125;
    // A ring that does not fit the device's sizes gets no bytes, which the device refuses.
    const double usable = total >= 0 && total < 0x7fffffff ? total : 0;
    // The division drops the remainder, so the ring can be up to block_count - 1 bytes shorter
    // than asked.
    block_size = block_count > 0 ? static_cast<int32_t>(usable) / block_count : 0;
    blocks = block_count > 0 ? block_count : 0;
    end_block = -1;
    next_block = 0;

    create_buffer(name, ring_format, static_cast<uint32_t>(block_size) * static_cast<uint32_t>(blocks), true);

    notify = buffer->notify();
    if (!notify) {
        release_ring();
        fatal(module_audio_ds, "Could not setup notification!");
    }
    std::vector<sound_notify_i::position_s> positions;
    positions.reserve(static_cast<size_t>(blocks));
    const uint32_t ring_size = buffer_size;
    for (int32_t k = 0; k < blocks; ++k) {
        std::unique_ptr<sound_event_i> event = system.sound_device().create_event();
        if (!event) {
            release_ring();
            fatal(module_audio_ds, "Could not create event object!");
        }
        // Block k's event sits where block k ends, so it is raised once block k may be refilled.
        const uint32_t end = static_cast<uint32_t>(k + 1) * static_cast<uint32_t>(block_size);
        // The last block ends where the looping buffer starts again: four blocks of 1000 bytes get
        // positions 1000, 2000, 3000 and 0.
        positions.push_back({end < ring_size ? end : 0, event.get()});
        events.push_back(std::move(event));
    }
    if (!notify->set_positions(positions.data(), static_cast<uint32_t>(positions.size()))) {
        release_ring();
        fatal(module_audio_ds, "Could not set notification positions!");
    }
}

int32_t dsound_stream_c::count_played(int32_t first, int32_t last, bool* ended)
{
    int32_t count = 0;
    for (int32_t block = first; block < last; ++block) {
        if (!events[static_cast<size_t>(block)]->test())
            break;
        // The end of one block is the start of the next. With 4 blocks and end_block 0, the event
        // of block 3 ends the sound, as (3 + 1) % 4 is 0. An end_block of -1 matches no block.
        if ((block + 1) % blocks == end_block) {
            *ended = true;
            return count;
        }
        ++count;
    }
    return count;
}

bool dsound_stream_c::update()
{
    if (events.empty() || !is_playing())
        return false;
    bool ended = false;
    const int32_t forward = count_played(next_block, blocks, &ended);
    if (!ended && forward == 0)
        return true;
    // Played blocks may run past the ring's end: with next_block 3 of 4 and blocks 3 and 0 played,
    // forward and wrapped are both 1, and next_block becomes 5 - 4 = 1.
    const int32_t wrapped = ended ? 0 : count_played(0, next_block, &ended);
    if (ended) {
        stop_and_rewind();
        return false;
    }

    if (end_block == -1) {
        const uint32_t size = static_cast<uint32_t>(block_size);
        uint32_t got = 0;
        uint32_t got_wrapped = 0;
        fill(static_cast<uint32_t>(next_block) * size, static_cast<uint32_t>(forward) * size, &got);
        if (wrapped > 0)
            fill(0, static_cast<uint32_t>(wrapped) * size, &got_wrapped);
        got += got_wrapped;
        if (got < static_cast<uint32_t>(forward + wrapped) * size) {
            // Rounds up to whole blocks, so a partly filled block still plays, its rest silent. In
            // a ring of 4 blocks of 1000 bytes, 1500 bytes from next_block 2 give 2 + 1 + 1 = 4,
            // which wraps to 0. With no bytes the end is next_block itself.
            end_block = next_block + (got > 0 ? static_cast<int32_t>((got - 1) / size) + 1 : 0);
            if (end_block >= blocks)
                end_block -= blocks;
        }
    }
    next_block += forward + wrapped;
    if (next_block >= blocks)
        next_block -= blocks;
    return true;
}
