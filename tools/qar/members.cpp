#include "tools/qar/members.h"

#include "core/error.h"
#include "fshell/push_dir.h"

#include <unordered_set>

const char* member_name_fault(const std::string& name)
{
    if (name.empty() || is_separator(name.back()))
        return "Member name is no file name!";
    if (is_separator(name.front()))
        return "Member name starts with a separator!";
    const char first = name.front();
    if (name.size() > 1 && name[1] == ':' && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return "Member name starts with a drive letter!";
    for (const std::string& part : split_member_name(name))
        if (part == "..")
            return "Member name leads out of the directory!";
    return nullptr;
}

std::vector<std::string> split_member_name(const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name) {
        if (!is_separator(c)) {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::vector<qar_entry_s> reachable_entries(const qar_c& archive)
{
    std::vector<qar_entry_s> reachable;
    std::unordered_set<std::string> seen;
    archive.for_each_entry([&](const qar_entry_s& entry) {
        if (seen.insert(folded_member_name(entry.name)).second)
            reachable.push_back(entry);
        else
            warning("QAR", entry.name, "Later member of the same name skipped!");
        return true;
    });
    return reachable;
}

member_bytes_t load_member(qar_c& archive, const qar_entry_s& member, int32_t& size)
{
    size = archive.size(member.name);
    member_bytes_t bytes(static_cast<unsigned char*>(std::malloc(size ? size_t(size) : 1)));
    if (!bytes)
        fatal("QAR", member.name, "Out of memory!");
    archive.read(member.name, bytes.get(), size);
    return bytes;
}
