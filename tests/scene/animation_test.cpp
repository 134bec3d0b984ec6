/*
 * Checks keyframe curves and the clock that drives them. The curve tests create an envelope_c over
 * a float buffer, fill in its keys, call evaluate with a frame and read the result back from that
 * buffer. The clock tests give an animation_c a frame range and time functions that log the frames
 * they receive, then call update with seconds. They compare the log, the current frame and the
 * returned running state.
 */
#include "scene/animation.h"
#include "scene/envelope.h"
#include "scene/object.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

struct key_s {
    int32_t frame;
    float value;
    bool linear = false;
};

// A one-channel envelope over `keys`, every key with the same tension, continuity and bias.
struct curve_s {
    // The envelope writes here through the pointer passed to create. The start value matches no
    // expected result, so an evaluate that writes nothing makes the test fail.
    float out = -99.0f;
    // Must stay between out and envelope: members are initialised in declaration order, and the
    // reference binds to *made. Moving a curve_s would leave the envelope writing to the old
    // object's out.
    std::unique_ptr<envelope_c> made;
    envelope_c& envelope;

    curve_s(const std::vector<key_s>& keys, float tension = 0, float continuity = 0, float bias = 0,
            uint32_t end_flags = envelope_hold)
        : made(envelope_c::create(int32_t(keys.size()), &out, 1)), envelope(*made)
    {
        for (size_t i = 0; i < keys.size(); ++i) {
            key_c& key = envelope.keys[i];
            key.frame = keys[i].frame;
            key.values[0] = keys[i].value;
            key.linear = keys[i].linear;
            key.tension = tension;
            key.continuity = continuity;
            key.bias = bias;
        }
        envelope.end_flags = end_flags;
    }

    float at(float frame)
    {
        envelope.evaluate(frame);
        return out;
    }
};

const std::vector<key_s> peak = {{0, 0}, {10, 10}, {20, 0}};

}  // namespace

TEST(envelope, spline_values_at_and_between_keys)
{
    // Worked out by hand from the Hermite basis (h1..h4 at s = 0.5: 0.5, 0.5, 0.125, -0.125) and the
    // tangents of each shape.
    struct case_s {
        const char* what;
        std::vector<key_s> keys;
        float tension, continuity, bias;
        // A frame before the first key extends the first cubic: at -5, s is -0.5, h2 is 1 and h3
        // is -1.125, so the result is 10 - 11.25 = -1.25.
        float frame;
        float expected;
    };
    // The numbers fit an end key whose tangent is its segment's rise times (1 - tension),
    // untouched by continuity and bias, and a middle key that mixes the slopes of both sides. Peak
    // at frame 5 gives 5 + 0.125 * 10 - 0 = 6.25; with bias 1 the middle tangent becomes 10, so 5
    // + 1.25 - 1.25 = 5. Even spacing gives a middle tangent of (10 + 30) / 2 = 20 and so 3.75;
    // uneven spacing weights it by 10 / 40, giving 10 and so 5.
    const case_s cases[] = {
        {"on the first key", peak, 0, 0, 0, 0, 0},
        {"on a middle key", peak, 0, 0, 0, 10, 10},
        {"on the last key", peak, 0, 0, 0, 20, 0},
        {"TCB 0, first segment", peak, 0, 0, 0, 5, 6.25f},
        {"TCB 0, last segment", peak, 0, 0, 0, 15, 6.25f},
        {"tension 1 flattens the tangents", peak, 1, 0, 0, 5, 5},
        {"tension 1 at a quarter", peak, 1, 0, 0, 2.5f, 1.5625f},
        {"tension -1, first segment", peak, -1, 0, 0, 5, 7.5f},
        {"tension -1, last segment", peak, -1, 0, 0, 15, 7.5f},
        {"continuity 1, first segment", peak, 0, 1, 0, 5, 7.5f},
        {"continuity 1, last segment", peak, 0, 1, 0, 15, 7.5f},
        {"continuity -1", peak, 0, -1, 0, 5, 5},
        {"bias 1, first segment", peak, 0, 0, 1, 5, 5},
        {"bias 1, last segment", peak, 0, 0, 1, 15, 7.5f},
        {"bias -1, first segment", peak, 0, 0, -1, 5, 7.5f},
        {"bias -1, last segment", peak, 0, 0, -1, 15, 5},
        {"two keys: the midpoint", {{0, 0}, {10, 10}}, 0, 0, 0, 5, 5},
        {"even spacing", {{0, 0}, {10, 10}, {20, 40}}, 0, 0, 0, 5, 3.75f},
        {"uneven spacing scales the tangent", {{0, 0}, {10, 10}, {40, 40}}, 0, 0, 0, 5, 5},
        {"a first key off frame 0 has no predecessor", {{5, 0}, {15, 10}, {25, 0}}, 0, 0, 0, 10, 6.25f},
        {"before the first key the first segment goes on", peak, 0, 0, 0, -5, -1.25f},
        {"a linear segment", {{0, 0}, {10, 10, true}, {20, 0}}, 0, 0, 0, 5, 5},
        {"a linear segment is straight", {{0, 0}, {10, 10, true}, {20, 0}}, 0, 0, 0, 2, 2},
        {"only the segment ending at a linear key is straight", {{0, 0}, {10, 10, true}, {20, 0}}, 0, 0, 0, 15, 6.25f},
        {"one key holds everywhere", {{7, 3}}, 0, 0, 0, -100, 3},
    };
    for (const case_s& c : cases) {
        curve_s curve(c.keys, c.tension, c.continuity, c.bias);
        EXPECT_NEAR(curve.at(c.frame), c.expected, 1e-5f) << c.what;
    }
}

TEST(envelope, past_the_last_key_it_holds_resets_or_repeats)
{
    const std::vector<key_s> keys = {{0, 0}, {10, 10}, {20, 4}};
    struct case_s {
        uint32_t end_flags;
        float frame;
        float expected;
    };
    const case_s cases[] = {
        {envelope_hold, 25, 4},    {envelope_reset, 25, 0},
        {envelope_repeat, 30, 10},  // 30 mod 20 = 10: the middle key
        {envelope_repeat, 40, 0},  {envelope_repeat | envelope_reset, 30, 10},
        {envelope_reset, 20, 4},  // on the last key is not past it
    };
    for (const case_s& c : cases) {
        curve_s curve(keys, 0, 0, 0, c.end_flags);
        EXPECT_NEAR(curve.at(c.frame), c.expected, 1e-5f) << c.end_flags << " at " << c.frame;
    }
    // Wrapping lands inside the curve exactly where the unwrapped frame would.
    curve_s repeating(keys, 0, 0, 0, envelope_repeat);
    EXPECT_EQ(repeating.at(47.5f), repeating.at(7.5f));
    // A curve whose last key is on frame 0 has nothing to repeat and holds.
    curve_s flat({{-10, 1}, {0, 2}}, 0, 0, 0, envelope_repeat);
    // The keys span 10 frames, yet nothing repeats: the wrap length is the last key's frame
    // number, not the distance between the first and last key.
    EXPECT_EQ(flat.at(5), 2.0f);
}

TEST(envelope, a_motion_writes_all_nine_channels_of_its_item)
{
    object_c object("Object");
    const std::unique_ptr<envelope_c> made = envelope_c::create(2, object.channels(), 9);
    envelope_c& motion = *made;
    for (int32_t i = 0; i < 2; ++i) {
        motion.keys[i].frame = i * 10;
        for (int32_t j = 0; j < 9; ++j)
            motion.keys[i].values[j] = float(j + 1) * float(i + 1);
    }
    // The keys share one block of floats, key after key, so key 1 starts nine channels in.
    EXPECT_EQ(motion.keys[1].values, motion.value_buffer + 9);
    motion.apply_first_key();
    EXPECT_EQ(object.position, (vec3_c{1, 2, 3}));
    // Halfway between two keys the equal tangents cancel, leaving the average: channel j gives 1.5
    // * (j + 1), so the bank, channel 5, is 9.
    motion.evaluate(5);
    EXPECT_EQ(object.position, (vec3_c{1.5f, 3, 4.5f}));
    EXPECT_EQ(object.rotation.bank, 9.0f);
    EXPECT_EQ(object.scale, (vec3_c{10.5f, 12, 13.5f}));
}

TEST(envelope, buffers_that_cannot_be_allocated_are_reported)
{
    float out = 0;
    EXPECT_FATAL(envelope_c::create(INT32_MAX, &out, INT32_MAX), "Z3N", "", "Out of memory!");
    const std::unique_ptr<envelope_c> none = envelope_c::create(0, &out, 1);
    none->evaluate(3);
    none->apply_first_key();
    EXPECT_EQ(out, 0.0f);
}

namespace {

// Records every frame it is evaluated at.
class recording_function_c : public time_function_c {
public:
    // Keeps a reference, so the vector must outlive the animation that holds this function; the
    // tests declare the log first for that reason.
    explicit recording_function_c(std::vector<float>& log_) : log(log_) {}
    void evaluate(float frame) override { log.push_back(frame); }

private:
    std::vector<float>& log;
};

}  // namespace

TEST(animation, the_clock_turns_seconds_into_frames)
{
    struct case_s {
        uint32_t flags;
        float seconds;
        float frame;
        bool running;
    };
    // At the default rate 1 second is 30 frames, so frames 0 to 60 last 2 seconds. At 2.5 seconds
    // the raw frame is 75: repeat wraps it to 15 and keeps running, no flag stops it at 60, and
    // reset returns it to 0; the last two report false.
    const case_s cases[] = {
        {animation_repeat, 1.0f, 30, true},
        {animation_repeat, 2.5f, 15, true},
        {0, 2.5f, 60, false},
        {animation_reset, 2.5f, 0, false},
        {0, 2.0f, 60, true},  // on the last frame is still running
        {0, -1.0f, 0, true},  // before the start: the first frame
    };
    for (const case_s& c : cases) {
        std::vector<float> log;
        animation_c animation("Scene");
        animation.last_frame = 60;
        animation.anim_flags = c.flags;
        animation.time_functions.append(new recording_function_c(log));
        EXPECT_EQ(animation.update(c.seconds), c.running) << c.flags << " at " << c.seconds;
        EXPECT_EQ(log, std::vector<float>{c.frame}) << c.flags << " at " << c.seconds;
        EXPECT_EQ(animation.current_frame, c.frame);
    }
}

TEST(animation, evaluates_only_when_the_frame_changes)
{
    std::vector<float> log;
    animation_c animation("Scene");
    animation.first_frame = 10;
    animation.last_frame = 70;
    animation.frames_per_second = 25;
    animation.time_functions.append(new recording_function_c(log));
    animation.time_functions.append(new recording_function_c(log));
    EXPECT_EQ(animation.duration(), 2.4f);
    // The start value lies outside the range 10 to 70, so the first update sees a changed frame
    // even at second 0.
    EXPECT_EQ(animation.current_frame, -1.0f);
    animation.update(0);
    animation.update(0);
    animation.update(1);
    EXPECT_EQ(log, (std::vector<float>{10, 10, 35, 35}));  // both functions, in list order
    EXPECT_EQ(animation.current_time(), 1.0f);
}

TEST(animation, a_clock_with_no_length_stays_on_its_first_frame)
{
    std::vector<float> log;
    animation_c animation("Still");
    // With equal ends the length is 0, so there is nothing to wrap by, and the clock still reports
    // that it is running after 3 seconds.
    animation.first_frame = animation.last_frame = 5;
    animation.time_functions.append(new recording_function_c(log));
    EXPECT_TRUE(animation.update(3.0f));
    EXPECT_EQ(log, std::vector<float>{5});
}
