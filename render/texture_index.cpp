/*
 * Keeps two hash maps over the same entries, one by key text and one by texture pointer. The maps
 * own nothing, so an entry must be taken out while its name and texture still exist.
 */
#include "render/texture_index.h"

texture_entry_c* texture_index_c::find(const char* key) const
{
    const auto found = by_key.find(key);
    return found == by_key.end() ? nullptr : found->second;
}

texture_entry_c* texture_index_c::find(const texture_c* texture) const
{
    const auto found = by_texture.find(texture);
    return found == by_texture.end() ? nullptr : found->second;
}

void texture_index_c::add(texture_entry_c* entry)
{
    if (!by_key.emplace(entry->name.c_str(), entry).second)
        shared_keys = true;
    by_texture.emplace(entry->texture.get(), entry);
}

void texture_index_c::remove(texture_entry_c* entry, const dl_list_c<texture_entry_c>& entries)
{
    by_texture.erase(entry->texture.get());
    const auto filed = by_key.find(entry->name.c_str());
    // An entry added second under a taken key is not the one filed there, so the key stays with
    // its holder.
    if (filed == by_key.end() || filed->second != entry)
        return;
    by_key.erase(filed);
    if (!shared_keys)
        return;
    const std::string_view key = entry->name.c_str();
    for (texture_entry_c* next = entries.first(); next; next = next->next())
        if (key == next->name.c_str()) {
            // Filed under the later entry's own name, since the removed entry's text is about to
            // go.
            by_key.emplace(next->name.c_str(), next);
            return;
        }
}

void texture_index_c::clear()
{
    by_key.clear();
    by_texture.clear();
    shared_keys = false;
}
