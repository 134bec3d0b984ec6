/*
 * Loads a converted object as a check, then writes it under a temporary name and renames that to
 * the target. A guard object owns the temporary name and deletes the file unless told to keep it.
 * A fatal report that throws therefore cleans up behind itself.
 */
#include "tools/kesto-convert/object_output.h"

#include "assets/import_lwo.h"
#include "assets/mesh.h"
#include "core/error.h"
#include "fshell/llfile.h"
#include "tools/kesto-convert/convert_module.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Removes the half-written file when a report unwinds past it.
class partial_file_c {
public:
    explicit partial_file_c(std::string name_) : name(std::move(name_)) {}
    ~partial_file_c()
    {
        if (!kept)
            std::remove(name.c_str());
    }
    partial_file_c(const partial_file_c&) = delete;
    partial_file_c& operator=(const partial_file_c&) = delete;

    void keep() { kept = true; }

    const std::string name;

private:
    bool kept = false;
};

}  // namespace

void write_whole(const char* out_name, const void* bytes, size_t size)
{
    // For "a.lws" and process 42 this is "a.lws.part-42": the same folder, so the rename stays
    // within one file system, and a different name for each running process. Declared before the
    // file, the guard is destroyed after it.
    partial_file_c partial(std::string(out_name) + ".part-" + std::to_string(getpid()));
    ollfile_c out(partial.name.c_str());
    out.write(bytes, static_cast<int64_t>(size));
    out.close();
    if (std::rename(partial.name.c_str(), out_name) != 0)
        ::fatal(convert_module, out_name, "Unable to create file!");
    // The temporary name is gone after the rename, so the guard has nothing left to remove.
    partial.keep();
}

void write_object(const char* in_name, const char* out_name, const std::vector<uint8_t>& object)
{
    // The loaded result is not used; the call is here for the fatal report on an object the reader
    // refuses, and so must precede the write.
    import_lwo_c::load("converted", in_name, object.data(), object.size(), nullptr);
    write_whole(out_name, object.data(), object.size());
}
