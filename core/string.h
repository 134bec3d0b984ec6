// Names: an owned copy of a text, and the letter-case-blind comparison every name lookup uses.
#pragma once

#include <cstddef>

class string_c {
public:
    string_c() = default;
    // Copies `text`. When the copy cannot be allocated the string is empty; nothing is reported.
    explicit string_c(const char* text);
    ~string_c();
    string_c(const string_c&) = delete;
    string_c& operator=(const string_c&) = delete;

    const char* c_str() const { return text ? text : ""; }
    bool empty() const { return !text || !*text; }

private:
    char* text = nullptr;
};

// True when both texts are equal ignoring the case of the letters A to Z, whatever the process's
// locale. A missing text equals nothing.
bool equal_nocase(const char* a, const char* b);
// A hash of the text with the letters A to Z folded: texts equal_nocase takes as one hash alike.
size_t hash_nocase(const char* text);
// The same two as the function objects of a hashed container keyed by texts.
struct nocase_hash_s {
    size_t operator()(const char* text) const { return hash_nocase(text); }
};
struct nocase_equal_s {
    bool operator()(const char* a, const char* b) const { return equal_nocase(a, b); }
};
