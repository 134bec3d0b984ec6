// kesto-inspect image: its line against the hash of an independent decoder's pixels.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace {

// The arguments are pasted into a shell command as they stand, so callers can add redirections
// such as `2>&1`, and a path with a space would split in two.
std::string inspect(const std::string& arguments)
{
    return std::string(KESTO_BINARY_DIR) + "/kesto-inspect image " + arguments;
}

}  // namespace

TEST(inspect_image, prints_size_format_and_the_hash_of_the_decoded_rows)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    if (run_command("command -v convert && command -v djpeg && command -v sha256sum").status != 0)
        GTEST_SKIP() << "needs ImageMagick, djpeg and sha256sum";
    const std::string png = shared_test_data("png").string() + "/";
    const std::string jpeg = shared_test_data("jpeg/testorig.jpg").string();
    // What independent decoders print for the same pixels; WxH stands for the size kesto-inspect gives.
    struct {
        std::string file;
        // The depth argument: -24 is compared with RGB bytes and 24 with BGR.
        const char* depth;
        std::string reference;
    } cases[] = {
        {png + "basn2c08.png", "-24", "convert " + png + "basn2c08.png -set colorspace sRGB rgb:-"},
        {png + "basn2c08.png", "24", "convert " + png + "basn2c08.png -set colorspace sRGB bgr:-"},
        {png + "basn6a08.png", "-32", "convert " + png + "basn6a08.png -set colorspace sRGB rgba:-"},
        {png + "basn0g08.png", "0", "convert " + png + "basn0g08.png -set colorspace sRGB gray:-"},
        {jpeg, "-24", "djpeg -rgb " + jpeg + " | tail -c $((WxH * 3))"},
        {jpeg, "8", "djpeg -grayscale " + jpeg + " | tail -c $((WxH))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.depth);
        const command_result_s line = run_command(inspect(c.file + " " + c.depth));
        ASSERT_EQ(line.status, 0);
        std::istringstream fields(line.output);
        int width = 0, height = 0, depth = 0;
        std::string hash;
        fields >> width >> height >> depth >> hash;
        // Depth 0 leaves the choice to the tool, which must report 8 for this grey picture; other
        // depths come back as given, sign included.
        EXPECT_EQ(std::to_string(depth), c.depth == std::string("0") ? "8" : c.depth);
        std::string reference = c.reference;
        // Only the djpeg commands hold WxH. djpeg writes a header before the pixels, so tail keeps
        // just the pixel bytes: a 4x2 RGB picture gives 4 * 2 * 3 = 24.
        const size_t size_at = reference.find("WxH");
        if (size_at != std::string::npos)
            reference.replace(size_at, 3, std::to_string(width) + " * " + std::to_string(height));
        // The pipeline's status is that of sha256sum; a decoder that fails shows as a different
        // hash below.
        const command_result_s expected = run_command(reference + " | sha256sum");
        ASSERT_EQ(expected.status, 0);
        // sha256sum prints 64 hex digits, then a file name that is cut off here.
        EXPECT_EQ(hash, expected.output.substr(0, 64));
        // Rebuilding the line from its parsed fields also catches extra spaces, further fields or
        // a missing newline.
        EXPECT_EQ(line.output, std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(depth) +
                                   " " + hash + "\n");
    }
}

TEST(inspect_image, bad_usage_exits_2_and_a_fatal_report_exits_1)
{
    // An unsupported depth here, a missing one below.
    EXPECT_EQ(run_command(inspect("picture.png 12 2>/dev/null")).status, 2);
    EXPECT_EQ(run_command(inspect("picture.png 2>/dev/null")).status, 2);
    scratch_dir_c scratch;
    // Only the first four of the eight bytes of a PNG signature, so reading runs out of data.
    const std::string file = scratch.write("broken.png", "\x89PNG").string();
    const command_result_s failed = run_command(inspect(file + " 0 2>&1"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("*** IMAGE Error ["), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("broken.png]: Unexpected end of file!"), std::string::npos) << failed.output;
}
