/*
 * Runs command-line decoders through the shell and turns what they print into RGBA bytes for tests
 * to compare with. Both picture functions learn the size from the decoder, then accept the samples
 * only if their byte count fits it exactly. A failed command or cut-off output thus gives no
 * picture instead of a partial one. File paths go through the quoting helper before they enter a
 * command line.
 */
#include "tests/render/image/reference_decoder.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace {

// Inside single quotes the shell expands nothing. A quote in the path has to close the string, add
// an escaped quote and open it again.
std::string quoted(const std::filesystem::path& path)
{
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace

bool have_program(const char* name)
{
    return run_command(std::string("command -v ") + name + " >/dev/null 2>&1").status == 0;
}

std::optional<reference_picture_s> imagemagick_rgba(const std::filesystem::path& file)
{
    // The size first, then the samples; "-set colorspace sRGB" keeps a gAMA chunk from changing them.
    const command_result_s size = run_command("identify -format '%w %h' " + quoted(file) + " 2>/dev/null");
    reference_picture_s picture;
    if (size.status != 0 || !(std::istringstream(size.output) >> picture.width >> picture.height))
        return std::nullopt;
    const command_result_s samples =
        run_command("convert " + quoted(file) + " -set colorspace sRGB -depth 16 -endian LSB rgba:- 2>/dev/null");
    const size_t count = static_cast<size_t>(picture.width) * picture.height * 4;
    // Four channels of two bytes each: a 2 by 1 picture must give exactly 16 bytes.
    if (samples.status != 0 || samples.output.size() != count * 2)
        return std::nullopt;
    picture.rgba.resize(count);
    for (size_t i = 0; i < count; ++i)  // little-endian 16-bit samples: the high byte second
        picture.rgba[i] = static_cast<uint8_t>(samples.output[2 * i + 1]);
    return picture;
}

std::optional<reference_picture_s> djpeg_rgba(const std::filesystem::path& file, const char* option)
{
    const command_result_s pnm = run_command(std::string("djpeg -pnm ") + option + " " + quoted(file) + " 2>/dev/null");
    if (pnm.status != 0)
        return std::nullopt;
    std::istringstream in(pnm.output);
    std::string magic;
    int maxval = 0;
    reference_picture_s picture;
    in >> magic >> picture.width >> picture.height >> maxval;
    // Exactly one whitespace byte separates the header from the samples. Skipping more could
    // swallow samples that happen to look like whitespace.
    in.get();
    const int channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
    const size_t count = static_cast<size_t>(picture.width) * picture.height;
    const size_t offset = static_cast<size_t>(in.tellg());
    // A header that does not parse leaves channels at 0 or maxval at something other than 255, so
    // it is refused here as well.
    if (channels == 0 || maxval != 255 || pnm.output.size() != offset + count * channels)
        return std::nullopt;
    picture.rgba.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c)
            picture.rgba[4 * i + c] = static_cast<uint8_t>(pnm.output[offset + i * channels + (channels == 1 ? 0 : c)]);
        picture.rgba[4 * i + 3] = 255;
    }
    return picture;
}

std::string djpeg_error(const std::filesystem::path& file)
{
    // The order of the redirections matters: standard error is first sent to the captured output,
    // and only then is standard output discarded.
    std::string text = run_command("djpeg " + quoted(file) + " 2>&1 >/dev/null").output;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}
