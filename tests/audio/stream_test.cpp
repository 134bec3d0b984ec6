// The music ring's arithmetic, against a device whose block events the test raises and a decoder
// that counts, so every byte shows where it came from.
#include "audio/dsound_system.h"
#include "tests/audio/fake_audio.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The quotient is 2756.25 and its fraction is dropped. What is left is still 689 whole frames of 4
// bytes, so no block splits a stereo sample.
constexpr uint32_t block = 2756;  // 2 channels × 0.5 s × 44100 Hz × 2 bytes ÷ 32 blocks
constexpr uint32_t ring_size = block * 32;

class stream_test : public ::testing::Test {
protected:
    stream_test() { scratch.write("music.mp3", std::string(3000, 'm')); }

    // The decoder's length has to be set first, because creating the stream already fills the ring
    // from it. The 0.5 s and 32 blocks are what `block` and `ring_size` are worked out from.
    std::unique_ptr<sound_stream_c> make(size_t music_bytes)
    {
        platform.music_bytes = music_bytes;
        return system.create_mp3_stream("music.mp3", 0.5f, 32, 0);
    }
    fake_buffer_c& ring() { return *platform.state->buffers.back(); }
    // The device's word that these blocks have been played.
    void played(std::initializer_list<int> blocks)
    {
        // Raising an event only sets a flag; the stream notices it at its next update(), so
        // several blocks can be reported to a single frame.
        for (int k : blocks)
            static_cast<fake_event_c*>(ring().positions.at(static_cast<size_t>(k)).event)->raised = true;
    }
    void played_range(int first, int last)
    {
        for (int k = first; k <= last; ++k)
            played({k});
    }
    std::vector<std::string> take_log() { return std::exchange(platform.state->log, {}); }
    // Whether the ring holds, from `offset`, the music's bytes from `music_offset` on.
    ::testing::AssertionResult holds(uint32_t offset, size_t music_offset, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (ring().memory->at(offset + i) != counting_decoder_c::byte_at(music_offset + i))
                return ::testing::AssertionFailure() << "byte " << offset + i << " of the ring";
        return ::testing::AssertionSuccess();
    }

    // Members are built in this order and destroyed in reverse: the directory exists before it is
    // entered, and the fake platform outlives the system made after it.
    scratch_dir_c scratch;
    working_dir_c inside{scratch.path()};
    fake_audio_platform_c platform;
    dsound_system_c system{nullptr, 2, 44100, 16, 0};
};

}  // namespace

TEST_F(stream_test, ring_of_the_default_size_filled_from_the_start)
{
    auto stream = make(10 * ring_size);
    EXPECT_EQ(ring().description.size, 88192u);
    EXPECT_EQ(ring().description.flags, buffer_position_notify | buffer_current_position2);
    EXPECT_EQ(ring().format, wave_format_s::make_pcm(2, 44100, 16));
    ASSERT_EQ(ring().positions.size(), 32u);
    // Each block's event sits where the block ends, the last one's at the start of the ring.
    EXPECT_EQ(ring().positions[0].offset, block);
    EXPECT_EQ(ring().positions[30].offset, 31 * block);
    EXPECT_EQ(ring().positions[31].offset, 0u);
    EXPECT_TRUE(holds(0, 0, ring_size));
    EXPECT_FALSE(stream->update());  // not playing
    EXPECT_TRUE(stream->play());
    EXPECT_TRUE(ring().looping);

    std::ostringstream dump;
    stream->dump(dump);
    // Sizes are printed in whole kilobytes, rounded down: 3000 / 1024 gives 2 and 88192 / 1024
    // gives 86.
    EXPECT_EQ(dump.str(), "DIRECTSOUND MP3 STREAM\n"
                          "Playing\n"
                          "File \"music.mp3\"\n"
                          "Channels: 2\n"
                          "Frequency: 44100\n"
                          "Bits: 16\n"
                          "Size: 2 kB\n"
                          "Buffer Size: 86 kB\n"
                          "Blocks: 32\n");
}

TEST_F(stream_test, refills_the_blocks_played_since_the_last_frame_in_ring_order)
{
    auto stream = make(10 * ring_size);
    stream->play();
    take_log();
    EXPECT_TRUE(stream->update());
    EXPECT_TRUE(take_log().empty());

    played_range(0, 29);
    EXPECT_TRUE(stream->update());
    // In the log a lock carries its byte offset and an unlock the bytes written: thirty
    // neighbouring blocks go out as one write of 30 × 2756 = 82680.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"1 lock 0", "1 unlock 82680"}));
    EXPECT_TRUE(holds(0, ring_size, 30 * block));

    // Blocks 30, 31 and 0 in one frame: two writes, the end of the ring first.
    played({30, 31, 0});
    EXPECT_TRUE(stream->update());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"1 lock 82680", "1 unlock 5512", "1 lock 0", "1 unlock 2756"}));
    EXPECT_TRUE(holds(30 * block, ring_size + 30 * block, 2 * block));
    // Block 0 is on its third filling, hence two rings' worth of music further on than at
    // creation.
    EXPECT_TRUE(holds(0, 2 * ring_size, block));

    // An event raised out of turn waits for the blocks before it.
    played({2});
    EXPECT_TRUE(stream->update());
    EXPECT_TRUE(take_log().empty());
    played({1});
    EXPECT_TRUE(stream->update());
    // The flag of block 2 stayed raised through the update that could not use it, so both blocks
    // are now written at once from offset 2756.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"1 lock 2756", "1 unlock 5512"}));
    EXPECT_TRUE(holds(block, 2 * ring_size + block, 2 * block));
}

TEST_F(stream_test, a_frame_longer_than_the_ring_refills_it_whole)
{
    auto stream = make(10 * ring_size);
    stream->play();
    played_range(0, 3);
    stream->update();
    take_log();
    played_range(0, 31);
    EXPECT_TRUE(stream->update());
    // Blocks 0 to 3 were refilled before, so block 4 is the next due: 28 blocks from 4 × 2756 =
    // 11024 to the end, then the 4 at the start.
    EXPECT_EQ(take_log(), (std::vector<std::string>{"1 lock 11024", "1 unlock 77168", "1 lock 0", "1 unlock 11024"}));
    EXPECT_TRUE(holds(4 * block, ring_size + 4 * block, 28 * block));
    EXPECT_TRUE(holds(0, 2 * ring_size, 4 * block));
}

TEST_F(stream_test, stops_once_playback_reaches_the_end_of_the_data)
{
    // The music ends half-way through the second block refilled.
    auto stream = make(ring_size + block + block / 2);
    stream->play();
    played({0, 1});
    EXPECT_TRUE(stream->update());
    EXPECT_EQ(platform.last_decoder->given, ring_size + block + block / 2);
    EXPECT_EQ(ring().memory->at(block + block / 2), 0);  // silence after the end
    take_log();

    // No more decoding while the rest of the ring plays; then the block holding the end plays.
    played_range(2, 31);
    played({0});
    EXPECT_TRUE(stream->update());
    EXPECT_TRUE(take_log().empty());
    played({1});
    // Block 1 was the last one written with music, so its second playing ends the stream: the
    // buffer stops and its position goes back to 0.
    EXPECT_FALSE(stream->update());
    EXPECT_FALSE(stream->is_playing());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"1 stop 0", "1 position 0"}));
    EXPECT_FALSE(stream->update());
}

TEST_F(stream_test, music_shorter_than_the_ring_plays_once)
{
    auto stream = make(1000);
    EXPECT_TRUE(holds(0, 0, 1000));
    EXPECT_EQ(ring().memory->at(1000), 0);
    EXPECT_EQ(ring().memory->at(ring_size - 1), 0);
    stream->play();
    // The 1000 bytes lie within block 0, yet the stream goes on until block 31, the last one
    // filled at creation, has been played; the rest is silence.
    for (int k = 0; k < 31; ++k) {
        played({k});
        EXPECT_TRUE(stream->update()) << "block " << k;
    }
    played({31});
    EXPECT_FALSE(stream->update());
    EXPECT_FALSE(stream->is_playing());
}

TEST_F(stream_test, an_id3_version_1_tag_is_left_out)
{
    std::string tagged(4000, 'm');
    tagged.replace(tagged.size() - 128, 3, "TAG");
    scratch.write("music.mp3", tagged);
    auto stream = make(ring_size);
    // The tag is the file's last 128 bytes and starts with "TAG", which leaves 3872 for the
    // decoder.
    EXPECT_EQ(platform.last_decoder->opened_size, 4000u - 128);
    scratch.write("music.mp3", "TAG" + std::string(100, 'm'));
    stream = make(ring_size);
    // 103 bytes are too few to hold a 128-byte tag, so "TAG" at the start counts as music and the
    // file is opened whole.
    EXPECT_EQ(platform.last_decoder->opened_size, 103u);
}

TEST_F(stream_test, construction_failures_are_fatal_and_give_everything_back)
{
    scratch.write("empty.mp3", "");
    platform.music_bytes = ring_size;
    EXPECT_FATAL(system.create_mp3_stream("empty.mp3", 0.5f, 32, 0), "AUDIO", "empty.mp3",
                 "Could not open audio mpeg!");
    // No blocks, a negative count, no length, a negative length and a length far too big for a
    // buffer must all end in the same report.
    for (const auto& ring_shape : {std::pair{0.5f, 0}, {0.5f, -3}, {0.0f, 32}, {-1.0f, 32}, {1e30f, 32}}) {
        SCOPED_TRACE(ring_shape.second);
        EXPECT_FATAL(system.create_mp3_stream("music.mp3", ring_shape.first, ring_shape.second, 0), "AUDIO_DS",
                     "music.mp3", "Could not create sound buffer!");
    }
    fake_state_s& device = *platform.state;
    // One refusal is switched on at a time, so that the other steps succeed and a failed stream
    // has something to give back.
    device.refuse_notify = true;
    EXPECT_FATAL(make(ring_size), "AUDIO_DS", "", "Could not setup notification!");
    device.refuse_notify = false;
    device.refuse_event = true;
    EXPECT_FATAL(make(ring_size), "AUDIO_DS", "", "Could not create event object!");
    device.refuse_event = false;
    device.refuse_positions = true;
    EXPECT_FATAL(make(ring_size), "AUDIO_DS", "", "Could not set notification positions!");
    EXPECT_TRUE(device.buffers.empty());
    std::ostringstream dump;
    system.dump(dump);
    EXPECT_NE(dump.str().find("DirectSound Buffer Cache: 0 kB, 0 buffer(s)\n"), std::string::npos);
}
