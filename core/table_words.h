// The words of a table of commands or types: what a reader accepts, for the manual pages' tests.
#pragma once

#include <vector>

// The `word` of every entry, in the table's order.
template <typename Table>
std::vector<const char*> table_words(const Table& table)
{
    std::vector<const char*> words;
    for (const auto& entry : table)
        words.push_back(entry.word);
    return words;
}
