/*
 * Routes requests for a file's size or bytes to whichever access is current, and supplies the
 * plain disk one. On disk, size and read each open the file anew, then measure it by seeking to
 * its end and close it.
 */
#include "fshell/illaccess.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/llfile.h"

#include <cstdint>

namespace {

illaccess_c disk_access;
illaccess_c* current = &disk_access;

// Sizes travel as signed 32-bit values; a larger disk file cannot be loaded whole.
int32_t checked_size(llfile_c& file)
{
    // Leaves the position at the end, so read_whole must seek back before it reads.
    const int64_t size = file.seek(0, llfile_c::from_end);
    if (size > INT32_MAX)
        fatal(module_fshell, file.name, "File too large!");
    return static_cast<int32_t>(size);
}

}  // namespace

illaccess_c* current_access() { return current; }

illaccess_c* set_current_access(illaccess_c* access)
{
    illaccess_c* previous = current;
    // None becomes disk_access, so current is never null.
    current = access ? access : &disk_access;
    return previous;
}

int32_t illaccess_c::size(const char* name)
{
    illfile_c file(name);
    return size_of(file);
}

std::string illaccess_c::identity(const char* name) { return name; }

int32_t illaccess_c::read(const char* name, void* buffer, int32_t capacity)
{
    illfile_c file(name);
    return read_whole(file, buffer, capacity);
}

int32_t illaccess_c::size_of(llfile_c& file)
{
    const int32_t size = checked_size(file);
    file.close();
    return size;
}

int32_t illaccess_c::read_whole(llfile_c& file, void* buffer, int32_t capacity)
{
    const int32_t size = checked_size(file);
    // Tested before anything is read, so a buffer too small stays untouched.
    if (capacity < size)
        fatal(module_fshell, file.name, "Out of buffer!");
    file.seek(0, llfile_c::from_start);
    file.read(buffer, size);
    file.close();
    return size;
}
