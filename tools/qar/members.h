// Members as the commands see them: which names are safe to unpack, which entries a lookup can
// reach, and a member's bytes read in bounded pieces.
#pragma once

#include "fshell/qar.h"

#include <cstddef>
#include <functional>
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

// The member's bytes handed to `take` front to back, in pieces of at most qar_chunk_size: the
// engine's reader is asked the size first (so that what it refuses is refused here too), then the
// bytes are read from the archive file and inflated a piece at a time, so that no member, however
// large, is ever held whole. The stream must end exactly at the member's packed and unpacked sizes;
// a member that does not is reported "Invalid archive!" under its own name.
void read_member_in_pieces(qar_c& archive, const char* archive_name, const qar_entry_s& member,
                           const std::function<void(const unsigned char*, size_t)>& take);
