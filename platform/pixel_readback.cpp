/*
 * Reads rendered frames back without stalling the renderer. start() has GL copy the frame into a
 * pixel buffer and queues a read, and take() later maps the oldest one and copies it out with its
 * rows turned over. A queued read either has a GL buffer, or has its pixels in memory because
 * context_going() fetched them early, or has neither and comes out black. Emptied buffers are kept
 * as spares for later reads in the same context.
 */
#include "platform/pixel_readback.h"

#include "render/gl.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

// The buffer entry points, past OpenGL 1.1: the same for every context of the one driver.
struct buffer_calls_s {
    PFNGLGENBUFFERSPROC gen = nullptr;
    PFNGLDELETEBUFFERSPROC remove = nullptr;
    PFNGLBINDBUFFERPROC bind = nullptr;
    PFNGLBUFFERDATAPROC data = nullptr;
    PFNGLMAPBUFFERPROC map = nullptr;
    PFNGLUNMAPBUFFERPROC unmap = nullptr;

    // The calls are usable only as a set; if one is missing, start() queues a read without a
    // buffer.
    bool ok() const { return gen && remove && bind && data && map && unmap; }
};

const buffer_calls_s& buffer_calls()
{
    // Loaded on the first call and kept from then on.
    static const buffer_calls_s calls = [] {
        buffer_calls_s loaded;
        loaded.gen = reinterpret_cast<PFNGLGENBUFFERSPROC>(SDL_GL_GetProcAddress("glGenBuffers"));
        loaded.remove = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteBuffers"));
        loaded.bind = reinterpret_cast<PFNGLBINDBUFFERPROC>(SDL_GL_GetProcAddress("glBindBuffer"));
        loaded.data = reinterpret_cast<PFNGLBUFFERDATAPROC>(SDL_GL_GetProcAddress("glBufferData"));
        loaded.map = reinterpret_cast<PFNGLMAPBUFFERPROC>(SDL_GL_GetProcAddress("glMapBuffer"));
        loaded.unmap = reinterpret_cast<PFNGLUNMAPBUFFERPROC>(SDL_GL_GetProcAddress("glUnmapBuffer"));
        return loaded;
    }();
    return calls;
}

// Makes `context` current on `window` for the object's life, when it is not already.
class context_held_c {
public:
    context_held_c(SDL_Window* window, gl_context_t context)
        : previous_window(SDL_GL_GetCurrentWindow()), previous(SDL_GL_GetCurrentContext()),
          switched(previous != context || previous_window != window)
    {
        // The switch is skipped when nothing would change, as making a context current can be
        // costly.
        if (switched)
            SDL_GL_MakeCurrent(window, context);
    }
    ~context_held_c()
    {
        // Restores what was current before, which may be no context at all.
        if (switched)
            SDL_GL_MakeCurrent(previous_window, previous);
    }
    context_held_c(const context_held_c&) = delete;
    context_held_c& operator=(const context_held_c&) = delete;

private:
    SDL_Window* previous_window;
    SDL_GLContext previous;
    bool switched;
};

}  // namespace

std::pair<int32_t, int32_t> gl_readable_size(SDL_Window* window, int32_t width, int32_t height)
{
    int drawable_width = 0;
    int drawable_height = 0;
    // Pixels outside the drawable are undefined in GL, so the read is cut to the part that exists.
    // A negative size becomes 0.
    SDL_GL_GetDrawableSize(window, &drawable_width, &drawable_height);
    return {std::max(0, std::min<int32_t>(width, drawable_width)), std::max(0, std::min<int32_t>(height, drawable_height))};
}

void copy_gl_rows(const uint8_t* gl_rows, int32_t w, int32_t h, read_picture_s& picture)
{
    // The width w must not exceed the picture's, or the padding length below would wrap around;
    // start() ensures it through gl_readable_size(). Null rows are allowed when h is 0, since they
    // are then never read.
    const size_t row = static_cast<size_t>(picture.width) * 4;
    const size_t gl_row = static_cast<size_t>(w) * 4;
    picture.rgba.resize(row * static_cast<size_t>(picture.height));
    uint8_t* to = picture.rgba.data();
    // GL's rows run from the bottom: its top row is the picture's first.
    for (int32_t y = 0; y < picture.height; ++y, to += row) {
        if (y < h) {
            // With h of 3, picture row 0 comes from GL row 2 and row 2 from GL row 0. Columns to
            // the right and rows below what GL gave are zeroed, alpha included.
            std::memcpy(to, gl_rows + gl_row * static_cast<size_t>(h - 1 - y), gl_row);
            std::memset(to + gl_row, 0, row - gl_row);
        } else {
            std::memset(to, 0, row);
        }
    }
}

void pixel_readback_c::start(SDL_Window* window, int32_t width, int32_t height, int64_t number)
{
    // Queued before any check, so every start() yields one picture from take(), in order and with
    // its number, even when nothing can be read.
    read_s& read = reads.emplace_back();
    read.picture.number = number;
    read.picture.width = width;
    read.picture.height = height;
    read.window = window;
    read.context = SDL_GL_GetCurrentContext();
    const buffer_calls_s& gl = buffer_calls();
    if (!window || !read.context || SDL_GL_GetCurrentWindow() != window || !gl.ok())
        return;
    std::tie(read.gl_width, read.gl_height) = gl_readable_size(window, width, height);
    if (read.gl_width <= 0 || read.gl_height <= 0)
        return;
    // A spare is reused only in the context it was made in, since a buffer name means nothing in
    // an unrelated one.
    const auto spare = std::find_if(spare_buffers.begin(), spare_buffers.end(),
                                    [&](const auto& buffer) { return buffer.first == read.context; });
    if (spare != spare_buffers.end()) {
        read.buffer = spare->second;
        spare_buffers.erase(spare);
    } else {
        gl.gen(1, &read.buffer);
    }
    gl.bind(GL_PIXEL_PACK_BUFFER, read.buffer);
    // Allocates storage of this read's size, as a spare may have held a picture of another size.
    gl.data(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(read.gl_width) * read.gl_height * 4, nullptr,
            GL_STREAM_READ);
    // Rows must be packed without gaps, as copy_gl_rows() expects; afterwards the alignment goes
    // back to GL's default of 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // With a pack buffer bound, the null pointer means offset 0 in that buffer, so the call need
    // not wait for the pixels.
    glReadPixels(0, 0, read.gl_width, read.gl_height, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Left bound, it would turn the pointer of any later glReadPixels into an offset.
    gl.bind(GL_PIXEL_PACK_BUFFER, 0);
    // The copy runs while the next frame is made.
    glFlush();
}

void pixel_readback_c::copy_out(read_s& read, read_picture_s& picture)
{
    const buffer_calls_s& gl = buffer_calls();
    gl.bind(GL_PIXEL_PACK_BUFFER, read.buffer);
    // Mapping waits until GL has finished the copy; this is where a read taken too soon costs
    // time.
    const auto* mapped = static_cast<const uint8_t*>(gl.map(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
    if (mapped) {
        copy_gl_rows(mapped, read.gl_width, read.gl_height, picture);
        gl.unmap(GL_PIXEL_PACK_BUFFER);
    } else {
        // A failed mapping still gives a picture of the right size, in black.
        copy_gl_rows(nullptr, 0, 0, picture);
    }
    gl.bind(GL_PIXEL_PACK_BUFFER, 0);
    spare_buffers.emplace_back(read.context, read.buffer);
    // Marks the read as no longer in GL, so that take() uses the pixels in memory.
    read.buffer = 0;
}

bool pixel_readback_c::take(read_picture_s& picture)
{
    if (reads.empty())
        return false;
    read_s& read = reads.front();
    picture.number = read.picture.number;
    picture.width = read.picture.width;
    picture.height = read.picture.height;
    if (read.buffer) {
        // The buffer can be mapped only in its own context; the caller's is restored at the end of
        // this block.
        const context_held_c held(read.window, read.context);
        copy_out(read, picture);
    } else if (!read.picture.rgba.empty()) {
        // Swapping hands the pixels over without a copy.
        picture.rgba.swap(read.picture.rgba);
    } else {
        copy_gl_rows(nullptr, 0, 0, picture);
    }
    reads.pop_front();
    return true;
}

void pixel_readback_c::context_going(gl_context_t context)
{
    // The reads stay in the queue, so the order take() returns them in doesn't change. This must
    // run while the context still exists.
    for (read_s& read : reads)
        if (read.buffer && read.context == context) {
            const context_held_c held(read.window, read.context);
            // This also puts the buffer among the spares, so the spares are cleared only after the
            // loop.
            copy_out(read, read.picture);
        }
    // Its buffers go with it.
    std::erase_if(spare_buffers, [&](const auto& buffer) { return buffer.first == context; });
}
