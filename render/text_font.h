// A font as the system's font library gives it: it renders a line of text into a coverage bitmap.
#pragma once

#include <cstdint>
#include <vector>

// One line of text: how much of each pixel the glyphs cover, 0 to 255, rows from the top.
struct text_bitmap_s {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;  // width × height
};

class text_font_i {
public:
    virtual ~text_font_i() = default;
    // False, with the bitmap empty, when the text cannot be rendered.
    virtual bool render(const char* text, text_bitmap_s& out) = 0;
};
