// SHA-256 (FIPS 180-4), for the hashes the inspector prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class sha256_c {
public:
    sha256_c();
    void add(const void* data, size_t size);
    // The digest as 64 lower-case hex digits. The object is spent afterwards.
    std::string hex_digest();

private:
    void compress(const unsigned char* block);

    uint32_t state[8];
    unsigned char buffer[64];
    size_t buffered = 0;
    uint64_t total_bytes = 0;
};
