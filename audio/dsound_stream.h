// A ring of blocks on a streaming device buffer. The device signals a block's event once the block
// has been played; once per frame update() refills every block played since the last frame, in one
// or two writes, and stops the ring when playback reaches the end of the data.
#pragma once

#include "audio/dsound_buffer.h"
#include "audio/sound_stream.h"

#include <cstdint>
#include <memory>
#include <vector>

class dsound_stream_c : public dsound_buffer_c, public sound_stream_c {
public:
    ~dsound_stream_c() override;

    bool update() override;

    int32_t channels() const override { return format.channels; }
    int32_t frequency() const override { return static_cast<int32_t>(format.samples_per_second); }
    int32_t bits() const override { return format.bits_per_sample; }

protected:
    explicit dsound_stream_c(dsound_system_c& system);

    // Makes the ring for `buffer_length` seconds of `ring_format` in `block_count` blocks, filled
    // from read_data(), stopped. Failures are fatal.
    void build_ring(const char* name, const wave_format_s& ring_format, float buffer_length, int32_t block_count);
    // Releases the ring: events, notifications, then the buffer.
    void release_ring();

    wave_format_s format;
    std::unique_ptr<sound_notify_i> notify;
    std::vector<std::unique_ptr<sound_event_i>> events;  // event k: block k has been played
    int32_t block_size = 0;
    int32_t blocks = 0;
    int32_t next_block = 0;  // the block whose event is expected next
    int32_t end_block = -1;  // -1 while data arrives; else the block at whose start playback stops

private:
    // Counts the raised events of blocks first..last-1 in order, up to the first lowered one. Sets
    // `ended` when playback has reached the start of end_block.
    int32_t count_played(int32_t first, int32_t last, bool* ended);
};
