// The file layer's current directory: names given to the layer are relative to it. Loaders whose
// files name further files hold a push_dir_c while they read, so those names are relative to the
// loader's own file.
#pragma once

#include <string>

// Backslash is the separator; a slash is taken as one. A non-empty directory always ends in one.
// The directory is held whole, however long: a cut directory would name another file.
void set_dir(const char* path);
const char* current_dir();

class push_dir_c {
public:
    explicit push_dir_c(const char* file_name);
    ~push_dir_c();
    push_dir_c(const push_dir_c&) = delete;
    push_dir_c& operator=(const push_dir_c&) = delete;

private:
    bool saved_any = false;
    std::string saved;
};

inline bool is_separator(char c) { return c == '\\' || c == '/'; }
