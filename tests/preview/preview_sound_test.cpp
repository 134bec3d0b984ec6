// The preview's sound after a seek: what is heard from T on is the music a demo played from its start
// has at T, sample for sample.
#include "platform/installed_loopback.h"
#include "stage/demo_object_types.h"
#include "tests/audio/music_reference.h"
#include "tests/support/demo_test_types.h"
#include "tests/support/test_support.h"
#include "tools/kesto-preview/preview_sound.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Keeps what it is sent; what was sent is dropped again on silence, as if none of it were heard yet.
class recording_sink_c : public sound_sink_i {
public:
    void hear(const int16_t* samples, uint32_t frames, uint16_t channels_, uint32_t) override
    {
        channels = channels_;
        heard.insert(heard.end(), samples, samples + static_cast<size_t>(frames) * channels_);
    }
    void silence() override { heard.clear(); }

    std::vector<int16_t> heard;
    uint16_t channels = 0;
};

}  // namespace

TEST(preview_sound, after_a_seek_the_music_goes_on_from_the_demo_time)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    const std::string file = read_whole_file(shared_test_data("mp3/l3-he_44khz.mp3"));
    const decoded_s music = decode(file);
    ASSERT_EQ(music.rate, 44100u);
    scratch_dir_c scratch;
    working_dir_c inside(scratch.path());
    scratch.write("music.mp3", file);
    // The music starts half a second in; a test event keeps the demo running before it.
    scratch.write("music.dem", "DEMO\nAddObject Keep TEST_OWNER\nKeep.AddEvent Run RUN END=100\n"
                               "AddObject Snd DSOUND_AUDIO FREQ=44100\n"
                               "Snd.AddObject Music MP3_STREAM music.mp3\nWaitFor 0.5\n"
                               "Snd.Music.AddEvent Play PLAY\n");
    installed_loopback_c mixer;
    recording_sink_c sink;
    preview_sound_c sound(mixer, sink);
    preview_clock_c clock;
    std::vector<object_type_s> types(std::begin(test_object_types), std::end(test_object_types));
    for (const object_type_s& type : demo_object_types())
        types.push_back(type);
    // Frames every 10 ms from `from` to `to`, the sound heard up to each frame before it runs, as the
    // preview does.
    const auto play = [&](demo_c& demo, uint32_t from, uint32_t to) {
        for (uint32_t at = from; at <= to; at += 10) {
            sound.mix_until(at, true);
            clock.hold(at);
            ASSERT_TRUE(demo.frame());
        }
    };

    // Each demo is made with the clock at 0, its start, as the preview makes it.
    sound.restart();
    clock.hold(0);
    auto demo = std::make_unique<demo_c>(nullptr, "music.dem", clock, types);
    play(*demo, 0, 1000);
    // The music is heard from the frame that starts it.
    ASSERT_EQ(sink.heard.size(), static_cast<size_t>(44100) * 2);
    EXPECT_EQ(sink.heard[22049 * 2 + 1], 0);
    const int first_note = music.samples.at(60);
    EXPECT_EQ(sink.heard[(22050 + 60) * 2], first_note);

    // The seek: the demo made anew and caught up to 2 s, then played on for half a second.
    demo.reset();
    sound.restart();
    clock.hold(0);
    demo = std::make_unique<demo_c>(nullptr, "music.dem", clock, types);
    ASSERT_TRUE(catch_up(*demo, clock, sound, 2000));
    EXPECT_EQ(clock.milliseconds(), 2000u);
    EXPECT_TRUE(sink.heard.empty());
    play(*demo, 2010, 2500);

    ASSERT_EQ(sink.channels, 2);
    const size_t first = (2000 - 500) * 44100 / 1000;
    ASSERT_EQ(sink.heard.size(), static_cast<size_t>(500 * 44100 / 1000) * 2);
    ASSERT_LE(first + sink.heard.size() / 2, music.samples.size() / music.channels);
    for (size_t i = 0; i < sink.heard.size() / 2; ++i)
        for (int side = 0; side < 2; ++side) {
            const int expected = music.samples[(first + i) * music.channels + (music.channels == 2 ? side : 0)];
            ASSERT_LE(std::abs(sink.heard[2 * i + side] - expected), 1) << "frame " << i << " after the seek";
        }
}
