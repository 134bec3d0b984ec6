// The texture cache's index: its entries by request key and by texture, so that a request, a new
// reference and a release each find their entry without walking the cache. Keys match letter for
// letter: the file names in them are already as their source tells files apart.
#pragma once

#include "core/string.h"
#include "render/texture.h"

#include <cstddef>
#include <string_view>
#include <unordered_map>

class texture_index_c {
public:
    // The first entry filed under `key`, or none.
    texture_entry_c* find(const char* key) const;
    texture_entry_c* find(const texture_c* texture) const;
    // Files an entry the cache has just appended; a key already filed keeps its first entry.
    void add(texture_entry_c* entry);
    // Takes out an entry the cache is about to free; `entries` is the cache after it, searched for a
    // later entry under the same key only when one was ever filed twice.
    void remove(texture_entry_c* entry, const dl_list_c<texture_entry_c>& entries);
    void clear();

private:
    // Keyed by the entries' own names, which live as long as the entries.
    std::unordered_map<std::string_view, texture_entry_c*> by_key;
    std::unordered_map<const texture_c*, texture_entry_c*> by_texture;
    bool shared_keys = false;  // some key was filed for more than one entry
};
