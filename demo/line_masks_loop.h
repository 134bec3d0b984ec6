// The word loop of the line classifiers, built once for each kind of vector instructions; only the
// classifiers' sources include it, each with a 64-byte classifier of its own.
#pragma once

#include "demo/line_masks.h"

#include <cstring>

template <typename Classify>
size_t classify_words(const char* from, const char* valid, const char* readable, bool to_feed, line_masks_s& masks,
                      Classify classify)
{
    size_t words = 0;
    for (;;) {
        const char* at = from + words * 64;
        byte_classes_s& word = masks.word[words++];
        if (readable - at >= 64) {
            word = classify(at);
        } else {
            // The last bytes that may be read are classified from a copy.
            char tail[64] = {};
            std::memcpy(tail, at, static_cast<size_t>(readable - at));
            word = classify(tail);
        }
        const ptrdiff_t left = valid - at;
        if (left < 64) {
            const uint64_t keep = (uint64_t{1} << left) - 1;
            word.feeds &= keep;
            word.cuts &= keep;
            word.slashes &= keep;
            word.spaces &= keep;
            word.equals &= keep;
            word.groups &= keep;
        }
        if (to_feed && word.feeds) {
            masks.words = words;
            return (words - 1) * 64 + static_cast<size_t>(__builtin_ctzll(word.feeds));
        }
        if (left <= 64 || words == line_masks_s::max_words) {
            masks.words = words;
            return left <= 64 ? static_cast<size_t>(valid - from) : words * 64;
        }
    }
}
