// Pixels of a picture as decoders that are not ours see them: ImageMagick for PNG, djpeg for JPEG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Red, green, blue, alpha bytes per pixel, rows top to bottom.
struct reference_picture_s {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// What a shell command writes to standard output (and its exit status), or nothing when it cannot run.
struct command_result_s {
    std::string output;
    int status = -1;
};
command_result_s run_command(const std::string& command);
bool have_program(const char* name);

// ImageMagick's decoding as 16-bit samples, of which the high byte is kept (as stripping 16-bit
// samples does). Colour samples are taken as stored, not gamma-corrected.
std::optional<reference_picture_s> imagemagick_rgba(const std::filesystem::path& file);

// djpeg's decoding; `option` is "", "-grayscale" or "-rgb". Grey output has equal channels. Alpha is 255.
std::optional<reference_picture_s> djpeg_rgba(const std::filesystem::path& file, const char* option);
// djpeg's message for a file it refuses (standard error, without the line feed).
std::string djpeg_error(const std::filesystem::path& file);
