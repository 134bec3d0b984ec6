// The show moves smoothly: captured at 30 frames a second, no second of it moves in steps, the picture
// standing still for some frames and then jumping, as a camera moved by cuts a few times a second does.
#include "render/image/image.h"
#include "tests/show/show_capture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int fps = 30;

// The mean difference of each frame from the one before, over every channel of every pixel (0..255);
// the first frame's is 0.
std::vector<double> frame_differences(const std::filesystem::path& frames)
{
    std::vector<double> differences;
    image_c previous;
    for (int k = 0;; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", k);
        if (!std::filesystem::exists(frames / name))
            break;
        image_c frame = image_c::read((frames / name).string().c_str(), -24);
        double sum = 0;
        if (k > 0)
            for (int32_t y = 0; y < frame.height; ++y)
                for (int32_t x = 0; x < frame.width * 3; ++x)
                    sum += std::abs(frame.row(y)[x] - previous.row(y)[x]);
        differences.push_back(k > 0 ? sum / (frame.width * frame.height * 3.0) : 0.0);
        previous = std::move(frame);
    }
    return differences;
}

// A frame jumps when it changes visibly and at least three times as much as either neighbour (a cut
// or a step, not a flash or a fast move, which change many frames in a row); it stands still when
// almost nothing changes. A second moves in steps when three of its frames jump while half stand still.
std::vector<int> seconds_in_steps(const std::vector<double>& d)
{
    constexpr double visible = 1.5, still = 0.4;
    std::vector<int> seconds;
    for (size_t first = 0; first + fps <= d.size(); first += fps) {
        int jumps = 0, stills = 0;
        for (size_t k = first; k < first + fps; ++k) {
            const double neighbours = std::max(k > 0 ? d[k - 1] : 0.0, k + 1 < d.size() ? d[k + 1] : 0.0);
            jumps += d[k] >= visible && d[k] >= 3 * neighbours;
            stills += d[k] < still;
        }
        if (jumps >= 3 && stills >= fps / 2)
            seconds.push_back(static_cast<int>(first / fps));
    }
    return seconds;
}

}  // namespace

// The rule itself, on made-up differences: a camera cut twice a beat is caught; a flash, a steady
// move and a single cut are not.
TEST(show_smooth_motion, a_second_of_steps_is_told_from_flashes_moves_and_cuts)
{
    std::vector<double> steps(fps, 0.0);
    for (int k = 0; k < fps; k += 7)
        steps[k] = 3.7;
    std::vector<double> flash(fps, 0.3);
    for (int k = 16; k < fps; ++k)
        flash[k] = 3.5;
    std::vector<double> cut(fps, 0.1);
    cut[12] = 40;
    const std::vector<double> move(fps, 4.0);
    EXPECT_EQ(seconds_in_steps(steps), std::vector<int>{0});
    EXPECT_TRUE(seconds_in_steps(flash).empty());
    EXPECT_TRUE(seconds_in_steps(cut).empty());
    EXPECT_TRUE(seconds_in_steps(move).empty());
}

TEST(show_smooth_motion, no_second_of_the_show_moves_in_steps)
{
    if (sanitized_build)
        GTEST_SKIP() << left_to_the_normal_build;
    scratch_dir_c scratch;
    const show_capture_s capture = capture_show(scratch, fps);
    ASSERT_EQ(capture.failure, "");

    const std::vector<double> differences = frame_differences(capture.frames);
    ASSERT_GT(differences.size(), 140u * fps) << "the show ended early";
    std::string seconds;
    for (const int s : seconds_in_steps(differences))
        seconds += " " + std::to_string(s);
    EXPECT_TRUE(seconds.empty()) << "seconds that move in steps:" << seconds;
}
