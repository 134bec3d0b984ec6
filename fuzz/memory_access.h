// An input access that serves the same bytes for every name, so that fuzz inputs reach the readers
// through the file layer as real files do.
#pragma once

#include "fshell/illaccess.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class memory_access_c : public illaccess_c {
public:
    memory_access_c(const uint8_t* data, size_t size) : bytes(data), length(static_cast<int32_t>(size))
    {
        previous = set_current_access(this);
    }
    ~memory_access_c() override { set_current_access(previous); }

    int32_t size(const char*) override { return length; }
    int32_t read(const char*, void* buffer, int32_t capacity) override
    {
        const int32_t count = capacity < length ? capacity : length;
        if (count > 0)
            std::memcpy(buffer, bytes, static_cast<size_t>(count));
        return count;
    }

private:
    const uint8_t* bytes;
    int32_t length;
    illaccess_c* previous;
};
