// Disk files below one base directory, as the current input access for the object's life: a show
// kept as a folder is read through it exactly as it would be read from its archive.
#pragma once

#include "fshell/illaccess.h"

#include <string>

class dir_access_c : public illaccess_c {
public:
    // Becomes the current input access; destruction gives the previous one back.
    explicit dir_access_c(const char* base_directory);
    ~dir_access_c() override;

    int32_t size(const char* name) override;
    int32_t read(const char* name, void* buffer, int32_t capacity) override;

private:
    std::string path_of(const char* name) const;

    std::string base;
    illaccess_c* previous_access;
};
