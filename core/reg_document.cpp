/*
 * Reads the text form of registry exports into keys with values, and writes such a document back.
 * Parsing first joins continued lines, then gives each value line to the section last opened;
 * lines it cannot read are skipped and the rest is still used. Strings are stored without their
 * escapes, dwords as numbers, and other types as hex text in one normal form, which lets the
 * writer copy that text unchanged. Lookups ignore ASCII letter case but keep the spelling first
 * stored.
 */
#include "core/reg_document.h"

#include <cstdio>

namespace {

const std::string_view header = "Windows Registry Editor Version 5.00";
const std::string_view old_header = "REGEDIT4";

// Key and value names ignore (ASCII) letter case, as the registry's do.
char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_text(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Carriage returns go as well, so files with CRLF line ends parse like those with LF.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (is_space(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (is_space(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Lines as the syntax sees them: a hex list ending in ",\" goes on in the next line.
std::vector<std::string> logical_lines(std::string_view text)
{
    // A UTF-8 byte order mark would otherwise stick to the first line and hide its header or
    // bracket.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> lines;
    bool continues = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The backslash goes and the comma stays, so "hex:01,\" followed by "  02" joins to
        // "hex:01,02"; the indentation has already been trimmed.
        const bool next_continues = line.size() >= 2 && line.substr(line.size() - 2) == ",\\";
        if (next_continues)
            line.remove_suffix(1);
        // The flag is set only after a line was stored, so back() exists.
        if (continues)
            lines.back() += line;
        else
            lines.emplace_back(line);
        continues = next_continues;
    }
    return lines;
}

// A quoted text at the start of `s`, which is left after the closing quote. Only \\ and \" are
// escapes, and no control character but a tab may stand in it.
bool take_quoted(std::string_view& s, std::string& out)
{
    if (s.empty() || s.front() != '"')
        return false;
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            // The input moves on only on success. After a failure it is untouched, but the output
            // may hold part of the text.
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            if (i + 1 == s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                return false;
            out += s[++i];
        } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            return false;
        } else {
            out += c;
        }
    }
    return false;
}

// "hex:" or "hex(N):" then bytes as two hex digits each, separated by commas; kept in one form.
bool take_hex(std::string_view s, std::string& out)
{
    char number[16];
    if (s.substr(0, 4) == "hex:") {
        out = "hex:";
        s.remove_prefix(4);
    } else if (s.substr(0, 4) == "hex(") {
        s.remove_prefix(4);
        uint32_t type = 0;
        size_t digits = 0;
        // A number of more than eight digits loses its high bits here, but the digit count then
        // rejects it.
        for (; digits < s.size() && hex_digit(s[digits]) >= 0; ++digits)
            type = type << 4 | uint32_t(hex_digit(s[digits]));
        if (digits == 0 || digits > 8 || s.substr(digits, 2) != "):")
            return false;
        s.remove_prefix(digits + 2);
        // Reprinting the type drops leading zeros and upper case: "hex(0B):" becomes "hex(b):".
        std::snprintf(number, sizeof number, "%x", unsigned(type));
        out = std::string("hex(") + number + "):";
    } else {
        return false;
    }
    bool first = true;
    while (!s.empty()) {
        // Blanks may follow a comma, but a comma at the end fails because no digits come after it.
        // An empty list is accepted.
        if (!first) {
            if (s.front() != ',')
                return false;
            s = trimmed(s.substr(1));
        }
        if (s.size() < 2 || hex_digit(s[0]) < 0 || hex_digit(s[1]) < 0)
            return false;
        std::snprintf(number, sizeof number, "%02x", unsigned(hex_digit(s[0]) << 4 | hex_digit(s[1])));
        out += first ? "" : ",";
        out += number;
        s.remove_prefix(2);
        first = false;
    }
    return true;
}

bool parse_value(std::string_view line, reg_document_c::value_s& value)
{
    // Only the "@" is removed, so the check for "=" below serves both forms. The default value is
    // the one with an empty name.
    if (line.substr(0, 2) == "@=") {
        value.name.clear();
        line.remove_prefix(1);
    } else if (!take_quoted(line, value.name)) {
        return false;
    }
    if (line.empty() || line.front() != '=')
        return false;
    line.remove_prefix(1);

    if (!line.empty() && line.front() == '"') {
        value.kind = reg_document_c::kind_string;
        // Nothing may follow the closing quote, or the whole line is refused.
        return take_quoted(line, value.data) && line.empty();
    }
    if (line.substr(0, 6) == "dword:") {
        line.remove_prefix(6);
        // Exactly eight digits are required: "dword:0000001f" gives 31, while "dword:1f" is
        // refused.
        if (line.size() != 8)
            return false;
        value.kind = reg_document_c::kind_dword;
        value.dword = 0;
        for (const char c : line) {
            if (hex_digit(c) < 0)
                return false;
            value.dword = value.dword << 4 | uint32_t(hex_digit(c));
        }
        return true;
    }
    value.kind = reg_document_c::kind_other;
    return take_hex(line, value.data);
}

// The reverse of take_quoted: it escapes just the two characters that one unescapes.
std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace

bool reg_document_c::value_s::as_dword(uint32_t& out) const
{
    if (kind == kind_dword) {
        out = dword;
        return true;
    }
    // The other spelling of a 32-bit value: "hex(4):" and four bytes, least significant first.
    if (kind != kind_other || data.size() != 18 || data.compare(0, 7, "hex(4):") != 0)
        return false;
    // Relies on the normal form made by take_hex, where byte i starts at 7 + 3 * i. Going from the
    // last byte to the first, "hex(4):10,00,00,00" gives 16.
    out = 0;
    for (int i = 3; i >= 0; --i)
        out = out << 8 | uint32_t(hex_digit(data[7 + 3 * i]) << 4 | hex_digit(data[8 + 3 * i]));
    return true;
}

const reg_document_c::value_s* reg_document_c::key_s::find(std::string_view name) const
{
    for (const value_s& value : values)
        if (same_text(value.name, name))
            return &value;
    return nullptr;
}

// Replaces a value of the same name in place, keeping its position and its old spelling, or adds a
// new one at the end.
void reg_document_c::key_s::set(const value_s& value)
{
    for (value_s& old : values) {
        if (same_text(old.name, value.name)) {
            const std::string name = old.name;
            old = value;
            old.name = name;
            return;
        }
    }
    values.push_back(value);
}

// Refuses what take_quoted would not read back, above all line breaks, which would split a line of
// the written file.
bool reg_document_c::writable_text(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return false;
    return true;
}

bool reg_document_c::valid_key_path(std::string_view path)
{
    // A leading "-" in a section marks a key to be deleted in this file format, so it cannot start
    // a path.
    if (path.empty() || path.front() == '-' || !writable_text(path))
        return false;
    size_t part = 0;
    // Runs one step past the end so that the last part is checked too: for "A\" the next part
    // would start at 2, the end, and is empty.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\') {
            if (i == part)
                return false;
            part = i + 1;
        }
    }
    return true;
}

const reg_document_c::key_s* reg_document_c::find_key(std::string_view path) const
{
    for (const key_s& key : keys)
        if (same_text(key.path, path))
            return &key;
    return nullptr;
}

// True also when only a key below the path is stored: "Software\Demo" answers for "Software" but
// not for "Soft", since a backslash must follow the match.
bool reg_document_c::has_key(std::string_view path) const
{
    for (const key_s& key : keys)
        if (same_text(key.path.substr(0, path.size()), path) &&
            (key.path.size() == path.size() || key.path[path.size()] == '\\'))
            return true;
    return false;
}

// The returned reference holds only until another key is added, which may move the vector's
// elements.
reg_document_c::key_s& reg_document_c::make_key(std::string_view path)
{
    for (key_s& key : keys)
        if (same_text(key.path, path))
            return key;
    keys.push_back({std::string(path), {}});
    return keys.back();
}

reg_document_c reg_document_c::parse(std::string_view text)
{
    reg_document_c document;
    // The key that value lines belong to; none before the first section and after a bad one.
    constexpr size_t none = size_t(-1);
    size_t current = none;
    bool first = true;
    for (const std::string& line : logical_lines(text)) {
        const bool at_start = first;
        first = false;
        if (line.empty() || line.front() == ';' || (at_start && (line == header || line == old_header)))
            continue;
        if (line.front() == '[') {
            // For a lone "[" the length wraps to a huge value and the path is empty; the test for
            // "]" then refuses the line.
            const std::string_view path = std::string_view(line).substr(1, line.size() - 2);
            current = none;
            // Kept as an index, because adding keys may move them. A section that appears twice
            // continues the same key, and later values replace earlier ones.
            if (line.back() == ']' && valid_key_path(path))
                current = size_t(&document.make_key(path) - document.keys.data());
            continue;
        }
        value_s value;
        if (current != none && parse_value(line, value))
            document.keys[current].set(value);
    }
    return document;
}

// Names and strings must pass writable_text and paths valid_key_path for parse to read the result
// back. The newer header is written even if the document was read with the old one.
std::string reg_document_c::format() const
{
    std::string text = std::string(header) + "\n";
    for (const key_s& key : keys) {
        text += "\n[" + key.path + "]\n";
        for (const value_s& value : key.values) {
            text += value.name.empty() ? "@" : quoted(value.name);
            text += '=';
            if (value.kind == kind_dword) {
                char digits[16];
                std::snprintf(digits, sizeof digits, "dword:%08x", unsigned(value.dword));
                text += digits;
            } else if (value.kind == kind_string) {
                text += quoted(value.data);
            } else {
                text += value.data;
            }
            text += '\n';
        }
    }
    return text;
}
