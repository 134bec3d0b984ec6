#include "fshell/push_dir.h"

#include <cstring>

namespace {

char directory[dir_capacity + 1];

} // namespace

void set_dir(const char* path)
{
    size_t length = std::strlen(path);
    if (length > dir_capacity || (length > 0 && !is_separator(path[length - 1])))
        length = length < dir_capacity ? length : dir_capacity - 1;
    for (size_t i = 0; i < length; ++i)
        directory[i] = path[i] == '/' ? '\\' : path[i];
    // A cut path ends in a separator all the same, so that names appended to it stay names below it.
    if (length > 0 && directory[length - 1] != '\\')
        directory[length++] = '\\';
    directory[length] = '\0';
}

const char* current_dir() { return directory; }

push_dir_c::push_dir_c(const char* file_name)
{
    const char* last = nullptr;
    for (const char* p = file_name; *p; ++p)
        if (is_separator(*p))
            last = p;
    if (!last)
        return;
    std::memcpy(saved, directory, sizeof saved);
    saved_any = true;

    char path[dir_capacity + 1];
    size_t length = static_cast<size_t>(last - file_name) + 1;
    if (length > dir_capacity)
        length = dir_capacity;
    std::memcpy(path, file_name, length);
    path[length] = '\0';
    set_dir(path);
}

push_dir_c::~push_dir_c()
{
    if (saved_any)
        set_dir(saved);
}
