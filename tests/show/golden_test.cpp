// The show, captured at 160 x 120 and 10 frames per second, against reference frames we keep.
// After an intended change to the show or the renderer, make the references anew with
//   KESTO_UPDATE_GOLDEN=1 build/tests/test_show
// and look at the new frames before committing them.
#include "render/image/image.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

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

} // namespace

TEST(show_golden, captured_frames_match_the_references)
{
    scratch_dir_c scratch;
    const std::filesystem::path frames = scratch.path() / "frames";
    child_process_c::options_s options;
    // No stored display mode: the renderer takes the capture's desktop.
    options.env = {"XDG_CONFIG_HOME=" + scratch.path().string()};
    options.stdout_path = scratch.path() / "out.txt";
    options.stderr_path = scratch.path() / "err.txt";
    child_process_c capture({std::string(KESTO_BINARY_DIR) + "/kesto-capture", "--size", "160x120", "--fps", "10",
                             "--frames", frames.string(), std::string(KESTO_BINARY_DIR) + "/kesto-demo.qar",
                             "kesto-demo.dem"},
                            options);
    ASSERT_TRUE(capture.started());
    ASSERT_EQ(capture.wait(300), 0) << read_whole_file(scratch.path() / "err.txt");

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
