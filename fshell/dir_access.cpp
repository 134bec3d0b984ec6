#include "fshell/dir_access.h"

#include "fshell/push_dir.h"

dir_access_c::dir_access_c(const char* base_directory) : base(base_directory)
{
    if (!base.empty() && !is_separator(base.back()))
        base += '/';
    previous_access = set_current_access(this);
}

dir_access_c::~dir_access_c() { set_current_access(previous_access); }

// Reports name the real path, with the slashes the system uses.
std::string dir_access_c::path_of(const char* name) const
{
    std::string path = base + name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

int32_t dir_access_c::size(const char* name) { return illaccess_c::size(path_of(name).c_str()); }

int32_t dir_access_c::read(const char* name, void* buffer, int32_t capacity)
{
    return illaccess_c::read(path_of(name).c_str(), buffer, capacity);
}
