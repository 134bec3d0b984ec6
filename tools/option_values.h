// The values the tools' command lines take, read whole: a stray character or a number out of range
// is refused rather than cut short.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// A whole positive number no larger than `most`; false for anything else.
inline bool read_count(const char* text, long most, long& out)
{
    if (!text || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end || value <= 0 || value > most)
        return false;
    out = value;
    return true;
}

// WIDTHxHEIGHT, each from 1 to 16384.
inline bool read_size(const char* text, int32_t& width, int32_t& height)
{
    const char* x = text ? std::strchr(text, 'x') : nullptr;
    if (!x)
        return false;
    const std::string w(text, x);
    long wide = 0;
    long high = 0;
    if (!read_count(w.c_str(), 16384, wide) || !read_count(x + 1, 16384, high))
        return false;
    width = static_cast<int32_t>(wide);
    height = static_cast<int32_t>(high);
    return true;
}
