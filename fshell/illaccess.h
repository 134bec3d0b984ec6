// The input access: where the file layer gets a file's size and bytes. This class itself reads
// disk files; the archive reader derives from it and takes over while it is open.
#pragma once

#include <cstdint>
#include <string>

class llfile_c;

class illaccess_c {
public:
    illaccess_c() = default;
    virtual ~illaccess_c() = default;
    illaccess_c(const illaccess_c&) = delete;
    illaccess_c& operator=(const illaccess_c&) = delete;

    virtual int32_t size(const char* name);
    virtual int32_t read(const char* name, void* buffer, int32_t capacity);
    // The name under which this access tells `name` apart from others: two names with one identity
    // are one file. Disk names differ in any letter, so the name is its own identity here.
    virtual std::string identity(const char* name);

protected:
    // The size of an open file, and its whole contents read into `buffer`; the file is closed after.
    static int32_t size_of(llfile_c& file);
    static int32_t read_whole(llfile_c& file, void* buffer, int32_t capacity);
};

// The current input access: the built-in disk access until something replaces it.
illaccess_c* current_access();
// Makes `access` current (none restores the disk access) and returns the one that was current.
illaccess_c* set_current_access(illaccess_c* access);
