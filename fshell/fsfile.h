// Files of the file layer: named relative to the current directory and served whole by the
// current input access, from disk or from the archive, so readers never see which.
#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

// The name the file layer gives `given`: the current directory, then `given`, with backslash separators.
std::string resolved_name(const char* given);

class fsfile_c {
public:
    explicit fsfile_c(const char* name);
    virtual ~fsfile_c() = default;
    fsfile_c(const fsfile_c&) = delete;
    fsfile_c& operator=(const fsfile_c&) = delete;

    std::string name;  // the current directory, then the given name, with backslash separators
};

// A whole input file in memory. No terminator is added after the bytes.
class ifsfile_c : public fsfile_c {
public:
    explicit ifsfile_c(const char* name);
    ~ifsfile_c() override;

    unsigned char* data = nullptr;
    int32_t size = 0;
};

// A loaded file read as a text stream; its bytes go with it.
class ifsstream_c : public ifsfile_c, public std::istream {
public:
    explicit ifsstream_c(const char* name);

private:
    struct bytes_buffer_c : std::streambuf {
        bytes_buffer_c(unsigned char* data, int32_t size);
    };
    bytes_buffer_c bytes;
};
