// A line of script text as bit masks, 64 bytes to a word (bit i of word w stands for byte 64w + i),
// made in one pass over the bytes so that lines, comments and tokens are found by walking bits.
#pragma once

#include <cstddef>
#include <cstdint>

// What each of 64 bytes is, for the classes the script reader looks for.
struct byte_classes_s {
    uint64_t feeds;    // '\n'
    uint64_t cuts;     // ';' and NUL, where a command's text ends at the latest
    uint64_t slashes;  // '/'
    uint64_t spaces;   // ' ', '\t', '\r' and '\n', which part tokens
    uint64_t equals;   // '='
    uint64_t groups;   // '"' and '{', which begin a group of characters inside a token
};

struct line_masks_s {
    // A line of the line buffer's capacity and the feed after it.
    static constexpr size_t max_words = 33;
    size_t words = 0;
    byte_classes_s word[max_words];
};

// Classifies the bytes from `from` a word at a time, stopping after the word that holds the first line
// feed when `to_feed`, after the word that reaches `valid`, or after max_words words. Bytes up to
// `readable` (at least `valid`) may be read; bits for bytes from `valid` on are clear. Returns the
// offset of the first line feed when it stops at one, else the number of bytes classified.
size_t classify_line(const char* from, const char* valid, const char* readable, bool to_feed, line_masks_s& masks);

// The same made with the widest vector instructions the processor has: the copy each one builds.
size_t classify_line_portable(const char* from, const char* valid, const char* readable, bool to_feed,
                              line_masks_s& masks);
size_t classify_line_avx2(const char* from, const char* valid, const char* readable, bool to_feed, line_masks_s& masks);
bool has_avx2();

// Where a command's text ends in a classified line of `length` bytes: at the first ';' or NUL, or at
// the first '/' when another follows it at once.
size_t text_length(const line_masks_s& masks, size_t length);
