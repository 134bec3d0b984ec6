// The music ring against real MP3 files: what the loopback mixer plays is the decoder's output, every
// sample once and in order, whatever the frame rate.
#include "audio/dsound_system.h"
#include "tests/audio/loopback_fixture.h"
#include "tests/audio/music_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

double snr_db(const std::vector<int16_t>& reference, const std::vector<int16_t>& other)
{
    double signal = 0;
    double noise = 0;
    for (size_t i = 0; i < reference.size() && i < other.size(); ++i) {
        signal += static_cast<double>(reference[i]) * reference[i];
        const double d = static_cast<double>(reference[i]) - other[i];
        noise += d * d;
    }
    return 10.0 * std::log10(signal / (noise + 1e-9));
}

class mp3_stream_test : public loopback_fixture {
protected:
    void SetUp() override { SKIP_WITHOUT_SHARED_TEST_DATA(); }
    std::string use(const char* name)
    {
        const std::string file = read_whole_file(shared_test_data(std::string("mp3/") + name));
        scratch.write(name, file);
        return file;
    }
};

}  // namespace

TEST_F(mp3_stream_test, the_decoder_agrees_with_the_second_opinion)
{
    for (const char* name : {"l3-he_44khz", "M2L3_bitrate_22_all"}) {
        SCOPED_TRACE(name);
        const decoded_s decoded = decode(read_whole_file(shared_test_data(std::string("mp3/") + name + ".mp3")));
        const std::string pcm = read_whole_file(shared_test_data(std::string("mp3/") + name + ".pcm"));
        std::vector<int16_t> reference(pcm.size() / 2);
        std::memcpy(reference.data(), pcm.data(), reference.size() * 2);
        // The decoders may differ by one frame of 1152 samples at the end; what both give agrees.
        EXPECT_LE(std::abs(static_cast<double>(decoded.samples.size()) - static_cast<double>(reference.size())),
                  1152.0 * decoded.channels);
        EXPECT_GT(snr_db(reference, decoded.samples), 90.0);
    }
}

TEST_F(mp3_stream_test, plays_every_decoded_sample_once_in_order_at_any_frame_rate)
{
    struct case_s {
        const char* file;
        uint32_t fps;
    };
    for (const case_s& c :
         {case_s{"l3-he_44khz.mp3", 60}, case_s{"l3-he_44khz.mp3", 4}, case_s{"M2L3_bitrate_22_all.mp3", 30},
          case_s{"M2L3_bitrate_22_all.mp3", 3}, case_s{"l3-sin1k0db.mp3", 7}}) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.fps) + " frames per second");
        const decoded_s decoded = decode(use(c.file));
        ASSERT_GT(decoded.samples.size(), 0u);
        const size_t music_frames = decoded.samples.size() / static_cast<size_t>(decoded.channels);

        dsound_system_c system(nullptr, 2, static_cast<int32_t>(decoded.rate), 16, 0);
        auto stream = system.create_mp3_stream(c.file, 0.5f, 32, 0);
        EXPECT_EQ(stream->channels(), decoded.channels);
        EXPECT_EQ(stream->frequency(), static_cast<int32_t>(decoded.rate));
        ASSERT_TRUE(stream->play());

        // One video frame after another: the mixer plays the frame's share, then the stream refills.
        mix_s played;
        uint64_t rendered = 0;
        for (uint64_t frame = 1; frame < 10000; ++frame) {
            const uint64_t until = frame * decoded.rate / c.fps;
            ASSERT_TRUE(render_onto(played, static_cast<uint32_t>(until - rendered)));
            rendered = until;
            if (!stream->update())
                break;
        }
        EXPECT_FALSE(stream->is_playing());
        const std::vector<int16_t>& mix = played.samples;

        size_t differences = 0;
        for (size_t i = 0; i < music_frames; ++i)
            for (int side = 0; side < 2; ++side) {
                const int expected = decoded.samples[i * decoded.channels + (decoded.channels == 2 ? side : 0)];
                const int heard = mix.at(2 * i + side);
                ASSERT_LE(std::abs(heard - expected), 1) << "frame " << i << " of " << music_frames;
                differences += heard != expected;
            }
        EXPECT_EQ(differences, 0u);
        // After the music: silence, and the stream stops within a block and a frame of the end.
        for (size_t i = music_frames * 2; i < mix.size(); ++i)
            ASSERT_EQ(mix[i], 0) << "sample " << i;
        const size_t ring_frames = decoded.rate / 2;
        EXPECT_LE(mix.size() / 2, music_frames + ring_frames / 32 + decoded.rate / c.fps + 1);
    }
}

TEST_F(mp3_stream_test, files_that_are_no_music)
{
    // Five bytes of text, and an ID3 version 2 tag followed by one frame the decoder cannot use.
    dsound_system_c system(nullptr, 2, 44100, 16, 0);
    for (const char* name : {"l3-nonstandard-small.mp3", "l3-nonstandard-id3v2.mp3"}) {
        use(name);
        EXPECT_FATAL(system.create_mp3_stream(name, 0.5f, 32, 0), "AUDIO", name, "Could not open audio mpeg!");
    }
}
