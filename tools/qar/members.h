// Members as the commands see them: which names are safe to unpack, which entries a lookup can
// reach, and a member's bytes loaded as the engine loads a file.
#pragma once

#include "fshell/qar.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// What a member name may be so that extracting it lands inside the destination directory. pack
// refuses what extract would refuse, so every archive it makes can be unpacked again.

// Null when `name` is sound, else the report's message. Slash and backslash both separate.
const char* member_name_fault(const std::string& name);

// The name's components between separators; a doubled separator adds no empty one.
std::vector<std::string> split_member_name(const std::string& name);

// The entries a lookup by name can reach, front to back: the first of each name. Each later entry
// of a name already seen is skipped with a warning, as the engine would never read it.
std::vector<qar_entry_s> reachable_entries(const qar_c& archive);

struct free_bytes_s {
    void operator()(void* p) const { std::free(p); }
};
using member_bytes_t = std::unique_ptr<unsigned char, free_bytes_s>;

// The member's size asked first, then the whole member read into one buffer of that size.
member_bytes_t load_member(qar_c& archive, const qar_entry_s& member, int32_t& size);
