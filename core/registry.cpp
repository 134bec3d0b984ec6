/*
 * Each operation that touches the file parses its whole text into a document. A reader copies its
 * key's section when constructed and answers from that copy, so it misses later changes to the
 * file. A writer makes its section when constructed, and each write parses the file afresh, sets
 * one value and formats the whole again. A null key records a failed opening and makes every read
 * and write return false.
 */
#include "core/registry.h"

namespace {

const std::string user_root = "HKEY_CURRENT_USER";

}  // namespace

registry_c::~registry_c() = default;

// An empty path means the root itself, and "Software\Maker" gives
// "HKEY_CURRENT_USER\Software\Maker". The path is dereferenced at once, so it must not be null.
std::string registry_c::full_path(const char* path)
{
    const std::string full = *path ? user_root + "\\" + path : user_root;
    return reg_document_c::valid_key_path(full) ? full : std::string();
}

iregistry_c::iregistry_c(settings_file_i& root, const char* path)
{
    const std::string full = full_path(path);
    if (full.empty())
        return;
    const reg_document_c document = reg_document_c::parse(root.read());
    // A key may exist only through a key below it; it then has no section to find and opens with
    // no values.
    if (!*path || document.has_key(full)) {
        const reg_document_c::key_s* found = document.find_key(full);
        key.reset(new open_key_s{root, full, found ? *found : reg_document_c::key_s{full, {}}});
    }
}

bool iregistry_c::read_dword(const char* name, uint32_t& out) const
{
    out = 0;
    const reg_document_c::value_s* value = key ? key->values.find(name) : nullptr;
    return value && value->as_dword(out);
}

bool iregistry_c::read_bool(const char* name, bool& out) const
{
    uint32_t value;
    const bool found = read_dword(name, value);
    // read_dword zeroes its result before looking, so this is defined even on failure.
    out = value != 0;
    return found;
}

bool iregistry_c::read_string(const char* name, std::string& out, size_t capacity) const
{
    out.clear();
    const reg_document_c::value_s* value = key ? key->values.find(name) : nullptr;
    // An oversized text is refused, not cut: capacity 4 takes "abcd" but not "abcde".
    if (!value || value->kind != reg_document_c::kind_string || value->data.size() > capacity)
        return false;
    out = value->data;
    return true;
}

oregistry_c::oregistry_c(settings_file_i& root, const char* path)
{
    const std::string full = full_path(path);
    if (full.empty())
        return;
    reg_document_c::key_s values{full, {}};
    const bool created = root.update([&](const std::string& text) {
        reg_document_c document = reg_document_c::parse(text);
        values = document.make_key(full);
        return document.format();
    });
    if (created)
        key.reset(new open_key_s{root, full, values});
}

bool oregistry_c::write(const reg_document_c::value_s& value)
{
    if (!key || !reg_document_c::writable_text(value.name) || !reg_document_c::writable_text(value.data))
        return false;
    // The file is read again under the writer's lock, so values others wrote meanwhile are kept.
    const bool written = key->file.update([&](const std::string& text) {
        reg_document_c document = reg_document_c::parse(text);
        document.make_key(key->path).set(value);
        return document.format();
    });
    // Updated only after the file was, so a class that also reads through this shared key never
    // sees an unsaved value.
    if (written)
        key->values.set(value);
    return written;
}

bool oregistry_c::write_dword(const char* name, uint32_t value)
{
    reg_document_c::value_s stored;
    stored.name = name;
    stored.kind = reg_document_c::kind_dword;
    stored.dword = value;
    return write(stored);
}

bool oregistry_c::write_string(const char* name, const char* text)
{
    reg_document_c::value_s stored;
    stored.name = name;
    stored.kind = reg_document_c::kind_string;
    stored.data = text;
    return write(stored);
}
