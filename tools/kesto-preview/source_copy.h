// A copy of a show's source (a folder or an archive) taken at one moment, in a folder of its own
// under the temporary directory, removed with the object. The preview plays from copies, so that
// the last good demo can be loaded again after its files were saved broken.
#pragma once

#include <string>

class source_copy_c {
public:
    // Copies `source`; ok() is false, with the reason in error(), when that fails.
    explicit source_copy_c(const std::string& source);
    ~source_copy_c();
    source_copy_c(const source_copy_c&) = delete;
    source_copy_c& operator=(const source_copy_c&) = delete;

    bool ok() const { return error_text.empty(); }
    const std::string& error() const { return error_text; }
    // The copy, a folder or an archive as the source was.
    const std::string& path() const { return copy; }

private:
    std::string folder;
    std::string copy;
    std::string error_text;
};
