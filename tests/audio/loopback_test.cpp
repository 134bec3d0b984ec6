// What comes out of the mixer: sources and the music through OpenAL Soft's loopback device, measured
// sample by sample.
#include "audio/dsound_system.h"
#include "tests/audio/loopback_fixture.h"
#include "tests/audio/wav_bytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Plays sample files through the sound system into a loopback mixer and judges the rendered 16-bit
// stereo by exact samples, by level per channel or by where the sound ends. The fixture writes one
// second of sine to the scratch directory, and a test then builds a system, makes sources by file
// name and renders. Time moves only as frames are rendered, so what is set between two renders
// holds from the next one on. Samples and device share one rate, which lets the first test ask for
// equality sample by sample.
constexpr uint32_t rate = 48000;

// A 16-bit mono sample of `frames` frames: a 1 kHz sine at half scale, steady from start to end.
std::string sine_samples(uint32_t frames, uint32_t hz = rate)
{
    std::string bytes;
    // At 48000 Hz one period is 48 frames, so frame 12 holds the positive peak of 16384 and frame
    // 24 is back at zero.
    for (uint32_t i = 0; i < frames; ++i)
        bytes += le16(static_cast<uint16_t>(static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000.0 * i / hz))));
    return bytes;
}

class loopback_test : public loopback_fixture {
protected:
    // One second of sound is ten times what play_once renders, so a level is measured on a sine
    // that does not run out.
    loopback_test() { scratch.write("sine.wav", pcm_wav(1, rate, 16, sine_samples(rate))); }

    // The level of `source` over a tenth of a second, played from its start.
    mix_s play_once(sound_source_c& source)
    {
        // Rewinding first makes successive measurements cover the same 4800 frames of the sample.
        // Stopping again afterwards keeps this source out of the next render, which matters where
        // two sources are measured in turn.
        source.stop_and_rewind();
        source.play();
        mix_s mix = render(rate / 10);
        source.stop_and_rewind();
        return mix;
    }
};

}  // namespace

// A mono sample with no controls must come out in both channels bit for bit, neither scaled nor
// resampled.
TEST_F(loopback_test, a_centred_sound_reaches_both_speakers_as_it_is)
{
    dsound_system_c system(nullptr, 2, rate, 16, 0);
    EXPECT_EQ(loopback.channels(), 2);
    EXPECT_EQ(loopback.frequency(), rate);
    auto source = system.create_source("sine.wav", 0);
    source->play();
    const mix_s mix = render(1000);
    const std::string expected = sine_samples(1000);
    for (size_t i = 0; i < 1000; ++i) {
        int16_t sample;
        std::memcpy(&sample, expected.data() + 2 * i, 2);
        ASSERT_EQ(mix.samples[2 * i], sample) << "frame " << i;
        ASSERT_EQ(mix.samples[2 * i + 1], sample) << "frame " << i;
    }
}

TEST_F(loopback_test, volume_sets_the_level_in_decibels)
{
    dsound_system_c system(nullptr, 2, rate, 16, audio_control_volume);
    auto source = system.create_source("sine.wav", source_control_volume);
    // The level at full volume is the reference. Later levels are compared with it as differences,
    // so the absolute power of the sine does not matter.
    const double full = play_once(*source).level_db(0);
    for (float db : {-6.0f, -20.0f, -45.5f}) {
        SCOPED_TRACE(db);
        source->set_volume(db);
        const mix_s mix = play_once(*source);
        EXPECT_NEAR(mix.level_db(0) - full, db, 0.5);
        EXPECT_NEAR(mix.level_db(1) - full, db, 0.5);
    }
    // The source goes back to full volume first, so the 12 dB drop comes from the system's volume
    // alone.
    source->set_volume(0);
    system.set_volume(-12);
    EXPECT_NEAR(play_once(*source).level_db(0) - full, -12.0, 0.5);
}

TEST_F(loopback_test, pan_moves_the_sound_between_the_speakers)
{
    dsound_system_c system(nullptr, 2, rate, 16, 0);
    auto source = system.create_source("sine.wav", source_control_pan);
    double previous_difference = 0;
    // Negative pan favours the left. The gap between the channels must widen by more than 1 dB at
    // each step and pass 20 dB at -30, and the opposite pan must mirror it; the exact law is left
    // open.
    for (float db : {-3.0f, -10.0f, -30.0f}) {
        SCOPED_TRACE(db);
        source->set_pan(db);
        const mix_s left = play_once(*source);
        source->set_pan(-db);
        const mix_s right = play_once(*source);
        const double difference = left.level_db(0) - left.level_db(1);
        EXPECT_GT(difference, previous_difference + 1.0);
        EXPECT_NEAR(right.level_db(1) - right.level_db(0), difference, 0.5);
        previous_difference = difference;
    }
    EXPECT_GT(previous_difference, 20.0);
}

TEST_F(loopback_test, a_source_on_the_right_of_the_listener_is_louder_on_the_right)
{
    dsound_system_c system(nullptr, 2, rate, 16, audio_control_3d);
    auto source = system.create_source("sine.wav", source_control_3d);
    const auto right_over_left = [&] {
        const mix_s mix = play_once(*source);
        return mix.level_db(1) - mix.level_db(0);
    };
    // 3D changes wait for commit, so the source still sounds centred in the first measurement
    // although its position is already set.
    source->set_position({5, 0, 0});
    EXPECT_NEAR(right_over_left(), 0.0, 0.1);  // not committed yet
    system.commit();
    EXPECT_GT(right_over_left(), 10.0);
    source->set_position({-5, 0, 0});
    system.commit();
    EXPECT_LT(right_over_left(), -10.0);

    // Turned to face +x (coordinates are left-handed: y up, z ahead), the listener has -z on its right.
    system.set_listener_orientation({1, 0, 0}, {0, 1, 0});
    source->set_position({0, 0, -5});
    system.commit();
    EXPECT_GT(right_over_left(), 10.0);
    // The source stays at z -5 while the listener moves to -10, so it now lies towards +z, on the
    // left of a listener facing +x.
    system.set_listener_position({0, 0, -10});
    system.commit();
    EXPECT_LT(right_over_left(), -10.0);
}

TEST_F(loopback_test, distance_rolls_off_from_the_minimum_distance_and_mutes_beyond_the_maximum)
{
    dsound_system_c system(nullptr, 2, rate, 16, audio_control_3d);
    auto muted = system.create_source("sine.wav", source_control_3d | source_mute_at_max_distance);
    auto clamped = system.create_source("sine.wav", source_control_3d);
    // Both sources get the same distances and differ only in the mute flag, so a difference
    // between them beyond the maximum comes from that flag.
    for (sound_source_c* source : {muted.get(), clamped.get()}) {
        source->set_min_distance(2);
        source->set_max_distance(10);
        source->set_position({0, 0, 2});
    }
    system.commit();
    const double near = play_once(*clamped).level_db(0);
    EXPECT_NEAR(play_once(*muted).level_db(0), near, 0.1);

    // Amplitude falls as minimum distance over distance: 2 / 8 is 0.25, and 20 * log10(0.25) is
    // -12.04 dB.
    muted->set_position({0, 0, 8});
    clamped->set_position({0, 0, 8});
    system.commit();
    EXPECT_NEAR(play_once(*clamped).level_db(0) - near, -12.04, 0.5);  // a quarter of the amplitude
    EXPECT_NEAR(play_once(*muted).level_db(0) - near, -12.04, 0.5);

    // Distance 20 is past the maximum of 10. The clamped source keeps the level of 2 / 10, which
    // is -13.98 dB, while the other must be exactly silent.
    muted->set_position({0, 0, 20});
    clamped->set_position({0, 0, 20});
    system.commit();
    EXPECT_NEAR(play_once(*clamped).level_db(0) - near, -13.98, 0.5);  // held at the maximum distance
    EXPECT_EQ(play_once(*muted).power(0) + play_once(*muted).power(1), 0.0);

    // From z 15 the source is only 5 away, inside the maximum again, so it has to be heard once
    // more.
    system.set_listener_position({0, 0, 15});
    system.commit();
    EXPECT_GT(play_once(*muted).level_db(0), near - 15.0);
}

TEST_F(loopback_test, frequency_changes_the_playing_speed)
{
    scratch.write("step.wav", pcm_wav(1, rate, 16, sine_samples(rate / 10)));
    dsound_system_c system(nullptr, 2, rate, 16, 0);
    auto source = system.create_source("step.wav", source_control_frequency);
    // The last non-zero left sample marks the end of the sound. At normal speed that is frame 4799
    // of the 4800 rendered; at double speed it falls near 2400.
    const auto sounding_frames = [&] {
        const mix_s mix = play_once(*source);
        size_t last = 0;
        for (size_t i = 0; i < mix.frames(); ++i)
            if (mix.samples[2 * i] != 0)
                last = i;
        return last;
    };
    EXPECT_NEAR(static_cast<double>(sounding_frames()), rate / 10, 30);
    source->set_frequency(2 * rate);
    EXPECT_NEAR(static_cast<double>(sounding_frames()), rate / 20, 30);
    // Zero stands for the sample's own rate, so the length returns to 4800 frames.
    source->set_frequency(0);
    EXPECT_NEAR(static_cast<double>(sounding_frames()), rate / 10, 30);
}

TEST_F(loopback_test, stopping_keeps_the_place_rewinding_goes_back_and_duplicates_add_up)
{
    dsound_system_c system(nullptr, 2, rate, 16, 0);
    auto source = system.create_source("sine.wav", 0);
    source->play();
    const mix_s start = render(480);
    source->stop();
    EXPECT_EQ(render(480).power(0), 0.0);
    source->play();
    const mix_s resumed = render(480);
    source->stop_and_rewind();
    source->play();
    const mix_s again = render(480);
    EXPECT_EQ(again.samples, start.samples);
    EXPECT_NE(resumed.samples, start.samples);

    // The source has to be back at frame 0 before both start, or the two sines would not line up
    // and double.
    source->stop_and_rewind();
    auto twin = system.create_source("sine.wav", 0);
    source->play();
    twin->play();
    // Doubling the peak gives 32768, one more than a 16-bit sample can hold, which the tolerance
    // of 1 allows for.
    const mix_s both = render(480);
    for (size_t i = 0; i < both.samples.size(); ++i)
        ASSERT_NEAR(both.samples[i], 2 * start.samples[i], 1) << i;
}

TEST_F(loopback_test, a_looping_sound_goes_on_and_a_single_one_ends)
{
    scratch.write("tick.wav", pcm_wav(1, rate, 16, sine_samples(480)));
    dsound_system_c system(nullptr, 2, rate, 16, 0);
    auto once = system.create_source("tick.wav", 0);
    auto loop = system.create_source("tick.wav", source_looping);
    once->play();
    // The first render uses up all 480 frames of the tick, so whatever follows must be silence.
    render(480);
    EXPECT_EQ(render(4800).power(0), 0.0);
    loop->play();
    render(480);
    const mix_s later = render(4800);
    // Only frames from 4000 on are counted. They lie at least 4480 frames after the start, more
    // than nine passes through the tick.
    EXPECT_GT(later.power(0, 4000), 0.0);
}
