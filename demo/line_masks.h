// A line of script text as bit masks, 64 bytes to a word (bit i of word w stands for byte 64w + i),
// made in one pass over the bytes so that lines, comments and tokens are found by walking bits.
#pragma once

#include <bit>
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
    // A line of the line buffer's capacity and the feed after it, and a word to spare, which the script
    // reader's window clears so that two words can be read from wherever its text ends.
    static constexpr size_t max_words = 34;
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

// The first byte at or after `from` and before `to` of either class, or `to`; the words up to `to` are
// classified.
inline size_t first_of(const line_masks_s& masks, uint64_t byte_classes_s::*a, uint64_t byte_classes_s::*b, size_t from,
                       size_t to)
{
    if (from >= to)
        return to;
    size_t word = from / 64;
    uint64_t bits = (masks.word[word].*a | masks.word[word].*b) & (~uint64_t{0} << (from % 64));
    while (!bits) {
        if (++word * 64 >= to)
            return to;
        bits = masks.word[word].*a | masks.word[word].*b;
    }
    const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
    return at < to ? at : to;
}

// The bits of one class for the 64 bytes from `at` on, whatever their place in the words; the word
// after the one `at` is in is read too.
inline uint64_t bits_from(const line_masks_s& masks, uint64_t byte_classes_s::*of, size_t at)
{
    const unsigned shift = at % 64;
    // The shift left is split in two, as shifting by 64 is undefined.
    return masks.word[at / 64].*of >> shift | masks.word[at / 64 + 1].*of << (63 - shift) << 1;
}

// Where a command's text from `from` to `to` ends: at the first ';' or NUL, or at the first '/' when
// another follows it at once.
inline size_t text_end(const line_masks_s& masks, size_t from, size_t to)
{
    // Most texts are shorter than a word and have no mark at all.
    if (to - from < 64 &&
        !((bits_from(masks, &byte_classes_s::cuts, from) | bits_from(masks, &byte_classes_s::slashes, from)) &
          ~(~uint64_t{0} << (to - from))))
        return to;
    const size_t mark = first_of(masks, &byte_classes_s::cuts, &byte_classes_s::slashes, from, to);
    const auto is_slash = [&](size_t at) { return (masks.word[at / 64].slashes >> (at % 64)) & 1; };
    if (mark == to || !is_slash(mark) || (mark + 1 < to && is_slash(mark + 1)))
        return mark;
    // The first '/' begins no comment, so no later one does.
    return first_of(masks, &byte_classes_s::cuts, &byte_classes_s::cuts, mark + 1, to);
}
