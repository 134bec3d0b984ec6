#include "core/string.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

string_c::string_c(const char* given)
{
    if (!given)
        return;
    // malloc, not new: a name that cannot be copied is an empty name, not an out-of-memory report.
    const size_t size = std::strlen(given) + 1;
    text = static_cast<char*>(std::malloc(size));
    if (text)
        std::memcpy(text, given, size);
}

string_c::~string_c() { std::free(text); }

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool equal_nocase(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    while (*a && lower_ascii(*a) == lower_ascii(*b)) {
        ++a;
        ++b;
    }
    return lower_ascii(*a) == lower_ascii(*b);
}

size_t hash_nocase(const char* text)
{
    // FNV-1a over the folded bytes.
    uint64_t hash = 14695981039346656037ull;
    for (; *text; ++text)
        hash = (hash ^ static_cast<unsigned char>(lower_ascii(*text))) * 1099511628211ull;
    return static_cast<size_t>(hash);
}
