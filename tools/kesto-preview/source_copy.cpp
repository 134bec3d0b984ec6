/*
 * Makes a uniquely named temporary folder, copies the source into it and deletes the folder on
 * destruction, keeping file system failures as text for the caller to check.
 */
#include "tools/kesto-preview/source_copy.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

source_copy_c::source_copy_c(const std::string& source)
{
    std::error_code failure;
    std::string pattern = (fs::temp_directory_path(failure) / "kesto-preview-XXXXXX").string();
    // mkdtemp writes the final name over the Xs, so it needs a writable buffer with a terminating
    // null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (failure || !mkdtemp(name.data())) {
        error_text = "cannot make a folder for a copy of " + source;
        return;
    }
    // Set before the copying starts, so that the destructor also removes a copy that failed
    // halfway.
    folder = name.data();
    const fs::path from(source);
    if (fs::is_directory(from, failure)) {
        // A fixed name also serves a source written as `demo/`, whose filename() is empty.
        copy = (fs::path(folder) / "show").string();
        fs::copy(from, copy, fs::copy_options::recursive, failure);
    } else {
        copy = (fs::path(folder) / from.filename()).string();
        fs::copy_file(from, copy, failure);
    }
    if (failure)
        error_text = "cannot copy " + source + ": " + failure.message();
}

source_copy_c::~source_copy_c()
{
    std::error_code failure;
    if (!folder.empty())
        fs::remove_all(folder, failure);
}
