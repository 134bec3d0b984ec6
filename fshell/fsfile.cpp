#include "fshell/fsfile.h"

#include "core/error.h"
#include "fshell/illaccess.h"
#include "fshell/push_dir.h"

#include <cstdlib>
#include <memory>

std::string resolved_name(const char* given)
{
    std::string name = current_dir();
    name += given;
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

fsfile_c::fsfile_c(const char* given) : name(resolved_name(given)) {}

ifsfile_c::ifsfile_c(const char* given) : fsfile_c(given)
{
    size = current_access()->size(name.c_str());
    if (size < 0)
        fatal("FSHELL", name.c_str(), "Unable to read file!");
    // malloc, not new: a size the system cannot give is this file's report, not the process's.
    // The bytes are this object's only once read: a report that unwinds from the read frees them.
    std::unique_ptr<unsigned char, void (*)(void*)> bytes(
        static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1)), std::free);
    if (!bytes)
        fatal("FSHELL", name.c_str(), "Out of memory!");
    current_access()->read(name.c_str(), bytes.get(), size);
    data = bytes.release();
}

ifsfile_c::~ifsfile_c() { std::free(data); }

ifsstream_c::bytes_buffer_c::bytes_buffer_c(unsigned char* data, int32_t size)
{
    char* begin = reinterpret_cast<char*>(data);
    setg(begin, begin, begin + size);
}

ifsstream_c::ifsstream_c(const char* given) : ifsfile_c(given), std::istream(nullptr), bytes(data, size)
{
    rdbuf(&bytes);
}
