/*
 * Asks stat once, at construction, which kind of access to create.
 */
#include "fshell/source.h"

#include "fshell/dir_access.h"
#include "fshell/qar.h"

#include <sys/stat.h>

source_c::source_c(const char* path)
{
    struct stat info;
    // A symbolic link to a directory passes too, since stat follows links.
    if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        access = std::make_unique<dir_access_c>(path);
    } else {
        access = std::make_unique<qar_c>(path);
        archive = true;
    }
}

source_c::~source_c() = default;
