// A PNG file read back as plain RGB rows, for tests that look at what a program drew.
#pragma once

#include <filesystem>
#include <vector>

struct picture_s {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    // The colour of the pixel at (x, y) from the top left.
    std::vector<int> at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Every pixel of the picture is this colour.
    bool all(int r, int g, int b) const
    {
        for (size_t i = 0; i < rgb.size(); i += 3)
            if (rgb[i] != r || rgb[i + 1] != g || rgb[i + 2] != b)
                return false;
        return !rgb.empty();
    }
};

// An empty picture when the file is missing or not a PNG.
picture_s read_png(const std::filesystem::path& path);
