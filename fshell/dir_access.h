// Disk files below one base directory, as the current input access for the object's life: a show
// kept as a folder is read through it exactly as it would be read from its archive. Every name
// stays inside the folder: one that climbs out of it with "..", starts at the root, or passes
// through a symbolic link that leads out does not exist, as it could not exist in the archive.
#pragma once

#include "fshell/illaccess.h"

#include <memory>
#include <string>

class illfile_c;

class dir_access_c : public illaccess_c {
public:
    // Becomes the current input access; destruction gives the previous one back.
    explicit dir_access_c(const char* base_directory);
    ~dir_access_c() override;

    int32_t size(const char* name) override;
    int32_t read(const char* name, void* buffer, int32_t capacity) override;

private:
    // Opens the file that `name` leads to below the base, reporting as `path`.
    std::unique_ptr<illfile_c> open(const char* name, const char* path) const;
    std::string path_of(const char* name) const;

    std::string base;
    int base_handle = -1;
    illaccess_c* previous_access;
};
