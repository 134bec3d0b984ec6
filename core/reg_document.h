// The settings file's text in the registry export syntax:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Maker\Product]
//   "Number"=dword:0000002a
//   "Text"="with \"quotes\" and \\ backslashes"
//   "Other"=hex(b):01,00,00,00,00,00,00,00
//
// Read leniently: a line that does not parse is left out and the rest still counts, so a garbled
// or truncated file loses only what is garbled. Written back in one canonical form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class reg_document_c {
public:
    enum kind_e { kind_dword, kind_string, kind_other };

    struct value_s {
        std::string name;  // empty for the key's default value, written @
        kind_e kind = kind_string;
        uint32_t dword = 0;  // kind_dword
        std::string data;    // kind_string: the text; kind_other: the data as written, "hex(b):01,00"

        // The value as a 32-bit integer: a dword, or hex(4) data of exactly four bytes.
        bool as_dword(uint32_t& out) const;
    };

    struct key_s {
        std::string path;  // the full key, root first: HKEY_CURRENT_USER\Software\...
        std::vector<value_s> values;

        const value_s* find(std::string_view name) const;
        // Replaces the value of the same name, or adds it.
        void set(const value_s& value);
    };

    static reg_document_c parse(std::string_view text);
    std::string format() const;

    const key_s* find_key(std::string_view path) const;
    // Whether the key exists: it has a section of its own or a key below it has.
    bool has_key(std::string_view path) const;
    key_s& make_key(std::string_view path);

    // What can be written at all: one line of text, and key paths without empty parts.
    static bool writable_text(std::string_view text);
    static bool valid_key_path(std::string_view path);

    std::vector<key_s> keys;
};
