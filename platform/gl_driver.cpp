#include "platform/gl_driver.h"

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Mesa's drivers are "NAME_dri.so" in a "dri" folder; newer Mesa keeps their code in
// "libgallium-VERSION.so", which the driver files load.
bool is_gl_driver(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string_view folder = slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    return (folder.ends_with("/dri") && file.ends_with("_dri.so")) || file.starts_with("libgallium");
}

int collect_driver(dl_phdr_info* info, size_t, void* found)
{
    if (info->dlpi_name && is_gl_driver(info->dlpi_name))
        static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
    return 0;
}

}  // namespace

void keep_gl_driver_loaded()
{
    // Collected first: the loader's list is locked while it is walked.
    std::vector<std::string> drivers;
    dl_iterate_phdr(collect_driver, &drivers);
    // Opening a loaded library again with RTLD_NODELETE marks it for the process's life; the handle
    // itself is given back at once.
    for (const std::string& path : drivers)
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
}
