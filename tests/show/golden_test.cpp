// The show, captured at 160 x 120 and 10 frames per second, against reference frames we keep.
// After an intended change to the show or the renderer, make the references anew with
//   KESTO_UPDATE_GOLDEN=1 build/tests/test_show
// and look at the new frames before committing them.
#include "render/image/image.h"
#include "tests/show/show_capture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Frames chosen across the show's sections, a quarter beat after a beat so that no flash peaks in
// them: night, knot, valley, tunnel, fleet, storm, finale, the end.
constexpr int golden_frames[] = {52, 202, 452, 702, 952, 1152, 1352, 1472};
// Software rendering is exact here; the margin is for another GL implementation's rounding.
constexpr int tolerance = 3;

std::string frame_name(int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", k);
    return name;
}

image_c read_rgb(const std::filesystem::path& file) { return image_c::read(file.string().c_str(), -24); }

}  // namespace

TEST(show_golden, captured_frames_match_the_references)
{
    scratch_dir_c scratch;
    const show_capture_s capture = capture_show(scratch, 10);
    ASSERT_EQ(capture.failure, "");
    const std::filesystem::path& frames = capture.frames;

    const bool update = std::getenv("KESTO_UPDATE_GOLDEN") != nullptr;
    for (const int k : golden_frames) {
        const std::filesystem::path captured = frames / frame_name(k);
        const std::filesystem::path reference = test_data("golden") / frame_name(k);
        ASSERT_TRUE(std::filesystem::exists(captured)) << "the show ended before frame " << k;
        if (update) {
            std::filesystem::copy_file(captured, reference, std::filesystem::copy_options::overwrite_existing);
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(reference)) << reference;
        const image_c got = read_rgb(captured);
        const image_c want = read_rgb(reference);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        int worst = 0;
        for (int32_t y = 0; y < got.height; ++y)
            for (int32_t x = 0; x < got.width * 3; ++x)
                worst = std::max(worst, std::abs(got.row(y)[x] - want.row(y)[x]));
        EXPECT_LE(worst, tolerance) << "frame " << k << " differs from " << reference;
    }
}

// The contact sheet the build makes: sixteen frames, each a picture rather than one colour, and each
// different from the one before, so every part of the show is a picture of its own.
TEST(show_contact_sheet, every_frame_is_a_picture_unlike_the_one_before)
{
    const image_c sheet = read_rgb(std::filesystem::path(KESTO_BINARY_DIR) / "kesto-demo-sheet.png");
    ASSERT_EQ(sheet.width, 4 * 160);
    ASSERT_EQ(sheet.height, 4 * 120);
    auto grey = [&](int frame, int x, int y) {
        const uint8_t* p = sheet.row((frame / 4) * 120 + y) + ((frame % 4) * 160 + x) * 3;
        return (p[0] + p[1] + p[2]) / 3.0;
    };
    for (int frame = 0; frame < 16; ++frame) {
        double sum = 0, squares = 0, difference = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const double v = grey(frame, x, y);
                sum += v;
                squares += v * v;
                if (frame > 0)
                    difference += std::abs(v - grey(frame - 1, x, y));
            }
        const double n = 160 * 120;
        const double deviation = std::sqrt(squares / n - (sum / n) * (sum / n));
        EXPECT_GT(deviation, 8.0) << "frame " << frame << " is nearly one colour";
        if (frame > 0) {
            EXPECT_GT(difference / n, 8.0) << "frame " << frame << " is much like the one before";
        }
    }
}
