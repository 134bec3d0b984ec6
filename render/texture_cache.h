// The texture cache lives in the renderer (`renderer_c`: its entries, references, figures and texture
// makers are defined in texture_cache.cpp). This header holds what it builds its requests with.
#pragma once

#include <cstddef>

// The text a texture request is cached under, made printf-style. A request longer than the buffer is
// cut to its first 2047 characters, never written past the end.
class texture_key_c {
public:
    static constexpr size_t capacity = 2048;

    explicit texture_key_c(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const char* c_str() const { return text; }

private:
    char text[capacity];
};
