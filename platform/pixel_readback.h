// Pictures read back from GL through pixel buffer objects, so that the capture need not wait for
// them: a read started when a frame is drawn is taken a frame or two later, GL having copied the
// picture while the next frame was made. Reads of a context that is about to go are taken at once.
#pragma once

#include "render/gl_window.h"

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

struct SDL_Window;

// A picture read back: rows from the top, four bytes a pixel (red, green, blue, alpha).
struct read_picture_s {
    int64_t number = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// The part of a `width` × `height` picture that the drawable of `window` holds.
std::pair<int32_t, int32_t> gl_readable_size(SDL_Window* window, int32_t width, int32_t height);
// Copies a picture GL gave, `w` × `h` with rows from the bottom, into `picture`'s `width` × `height`
// with rows from the top; what GL did not cover is black.
void copy_gl_rows(const uint8_t* gl_rows, int32_t w, int32_t h, read_picture_s& picture);

class pixel_readback_c {
public:
    pixel_readback_c() = default;
    pixel_readback_c(const pixel_readback_c&) = delete;
    pixel_readback_c& operator=(const pixel_readback_c&) = delete;

    // Starts reading the picture of the context current on `window`, as the `width` × `height`
    // picture number `number`; black when no context is current there.
    void start(SDL_Window* window, int32_t width, int32_t height, int64_t number);
    size_t pending() const { return reads.size(); }
    // The oldest read started, waited for if GL has not finished it; false when none is pending.
    // `picture.rgba` is reused.
    bool take(read_picture_s& picture);
    // Copies the pending reads of `context` into memory: it is about to be deleted, and its buffers
    // with it.
    void context_going(gl_context_t context);

private:
    struct read_s {
        read_picture_s picture;  // its pixels once copied into memory
        SDL_Window* window = nullptr;
        gl_context_t context = nullptr;
        unsigned buffer = 0;  // 0 once in memory
        int32_t gl_width = 0;
        int32_t gl_height = 0;
    };
    // Maps the read's buffer and copies it into `picture`, the read's context current.
    void copy_out(read_s& read, read_picture_s& picture);

    std::deque<read_s> reads;
    std::vector<std::pair<gl_context_t, unsigned>> spare_buffers;
};
