// Where a tool reads a show from: its archive, or a directory holding the same files. Either one
// becomes the file layer's current input access for the object's life.
#pragma once

#include "fshell/illaccess.h"

#include <memory>

class source_c {
public:
    // A directory is read file by file below it; anything else is opened as an archive, with the
    // archive's reports when it is missing or not one.
    explicit source_c(const char* path);
    // Gives the access that was current before back.
    ~source_c();
    source_c(const source_c&) = delete;
    source_c& operator=(const source_c&) = delete;

    bool is_archive() const { return archive; }

private:
    std::unique_ptr<illaccess_c> access;
    bool archive = false;
};
