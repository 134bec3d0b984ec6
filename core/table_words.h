// Tables of words (commands, types, keywords): an entry looked up by its word, and the list of words
// a reader accepts, for the manual pages' tests.
#pragma once

#include "core/string.h"

#include <iterator>
#include <vector>

// The first entry whose `word` is `word`, compared without regard to letter case; null when none is.
template <typename Table> auto find_word(const Table& table, const char* word) -> decltype(&*std::begin(table))
{
    for (const auto& entry : table)
        if (equal_nocase(word, entry.word))
            return &entry;
    return nullptr;
}

// The `word` of every entry, in the table's order.
template <typename Table> std::vector<const char*> table_words(const Table& table)
{
    std::vector<const char*> words;
    for (const auto& entry : table)
        words.push_back(entry.word);
    return words;
}
