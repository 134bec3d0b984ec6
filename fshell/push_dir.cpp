/*
 * Keeps one directory string for the whole process; push_dir_c replaces it and swaps the old one
 * back on destruction, so nested pushes must end in reverse order.
 */
#include "fshell/push_dir.h"

#include <cstring>

namespace {

std::string directory;

void assign_dir(const char* path, size_t length)
{
    directory.assign(path, length);
    for (char& c : directory)
        if (c == '/')
            c = '\\';
    if (length > 0 && directory.back() != '\\')
        directory += '\\';
}

}  // namespace

void set_dir(const char* path) { assign_dir(path, std::strlen(path)); }

const char* current_dir() { return directory.c_str(); }

push_dir_c::push_dir_c(const char* file_name)
{
    const char* last = nullptr;
    for (const char* p = file_name; *p; ++p)
        if (is_separator(*p))
            last = p;
    if (!last)
        return;
    saved = directory;
    saved_any = true;
    // Replaces the directory instead of adding to it, separator included: "maps/a.txt" gives
    // "maps\".
    assign_dir(file_name, static_cast<size_t>(last - file_name) + 1);
}

push_dir_c::~push_dir_c()
{
    if (saved_any)
        directory.swap(saved);
}
