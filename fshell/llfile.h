// Low-level files: a name and an operating-system handle. Every failure is a fatal report.
#pragma once

#include <cstdint>

class llfile_c {
public:
    enum origin_e { from_start, from_current, from_end };

    virtual ~llfile_c();
    llfile_c(const llfile_c&) = delete;
    llfile_c& operator=(const llfile_c&) = delete;

    int64_t seek(int64_t offset, origin_e origin);
    int64_t read(void* buffer, int64_t count);
    int64_t write(const void* buffer, int64_t count);
    void close();

    const char* name;  // borrowed; the name reports give
    int handle = -1;

protected:
    explicit llfile_c(const char* name_) : name(name_) {}
};

// Opens an existing file for reading. Only a regular file opens, and opening never waits: a
// directory, pipe, device or socket is "Access denied!".
class illfile_c : public llfile_c {
public:
    explicit illfile_c(const char* name);
    // Opens `entry` of the open directory `directory` without following a symbolic link there;
    // reports name `name`.
    illfile_c(const char* name, int directory, const char* entry);

private:
    void open_regular(int directory, const char* path, int flags);
};

// Creates or truncates a file for writing, readable and writable by its owner only.
class ollfile_c : public llfile_c {
public:
    explicit ollfile_c(const char* name);
};

// The report for an open or a look-up of `name` that failed with the system's error `error`.
[[noreturn]] void open_failed(const char* name, int error);
