// The settings store: named values under keys of the current user's settings, read through an
// iregistry_c and written through an oregistry_c. Both are scoped: the key is open while the
// object lives. Every operation answers with a plain success flag and never makes a report; the
// caller decides what a failure means.
#pragma once

#include "core/reg_document.h"
#include "core/settings_file.h"

#include <cstdint>
#include <memory>
#include <string>

// The open key both kinds share, as a virtual base so that a class deriving from both holds one.
class registry_c {
public:
    virtual ~registry_c();
    registry_c(const registry_c&) = delete;
    registry_c& operator=(const registry_c&) = delete;

protected:
    registry_c() = default;

    struct open_key_s {
        settings_file_i& file;
        std::string path;              // the full key, root first
        reg_document_c::key_s values;  // as the key held them when opened, with the writes since
    };
    // The section a key path below the current user's root names; empty when no key can have it.
    static std::string full_path(const char* path);

    std::unique_ptr<open_key_s> key;  // none when opening or creating the key failed
};

class iregistry_c : public virtual registry_c {
public:
    // Opens the existing key `path` of the user's settings `root`; when there is none, every read fails.
    iregistry_c(settings_file_i& root, const char* path);

    // A 32-bit integer value of exactly four bytes; else false and 0.
    bool read_dword(const char* name, uint32_t& out) const;
    // As read_dword; whether the integer is not 0, false on failure.
    bool read_bool(const char* name, bool& out) const;
    // A text value of at most `capacity` characters (its stored length with the terminator at most
    // capacity + 1 bytes); else false and the empty text.
    bool read_string(const char* name, std::string& out, size_t capacity) const;
};

class oregistry_c : public virtual registry_c {
public:
    // Creates the key `path` of the user's settings `root`, or opens it; when that fails every write fails.
    oregistry_c(settings_file_i& root, const char* path);

    bool write_dword(const char* name, uint32_t value);
    // A text of one line; one that holds a line break or another control character is refused.
    bool write_string(const char* name, const char* text);

private:
    bool write(const reg_document_c::value_s& value);
};
