/*
 * Feeds random text to the portable and the AVX2 classifier and requires the same stopping place
 * and the same masks from both. The portable result is then held against plain character
 * comparisons, so the two cannot pass by sharing a mistake. The generator has a fixed seed, so a
 * failing round comes back on the next run.
 */
#include "demo/line_masks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

bool same(const line_masks_s& a, const line_masks_s& b)
{
    // Only the counted words are compared; what lies after them in the arrays is not looked at.
    if (a.words != b.words)
        return false;
    for (size_t w = 0; w < a.words; ++w) {
        const byte_classes_s& x = a.word[w];
        const byte_classes_s& y = b.word[w];
        if (x.feeds != y.feeds || x.cuts != y.cuts || x.slashes != y.slashes || x.spaces != y.spaces ||
            x.equals != y.equals || x.groups != y.groups)
            return false;
    }
    return true;
}

}  // namespace

TEST(line_masks, the_vector_copies_classify_as_one_byte_at_a_time_would)
{
    // Every byte value, then random text rich in the classes, cut and read at random places.
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    const std::string alphabet = std::string(" \t\r\n;/=\"{}\\a\x0b\x80\xff", 15) + '\0';
    if (!has_avx2())
        GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 random(64);
    for (int round = 0; round < 500; ++round) {
        // Round 0 keeps all 256 byte values even when `length` is smaller, since the loop below
        // only appends. A later round may be empty.
        std::string text = round == 0 ? bytes : std::string();
        const size_t length = random() % 2300;
        while (text.size() < length)
            text += alphabet[random() % alphabet.size()];
        const size_t valid = text.empty() ? 0 : random() % (text.size() + 1);
        const bool to_feed = random() % 2;
        // Exactly the bytes given may be read: the copy ends where the text does.
        const std::vector<char> heap(text.begin(), text.end());
        const char* from = heap.data();
        line_masks_s portable;
        line_masks_s avx2;
        const size_t a = classify_line_portable(from, from + valid, from + heap.size(), to_feed, portable);
        const size_t b = classify_line_avx2(from, from + valid, from + heap.size(), to_feed, avx2);
        ASSERT_EQ(a, b) << "round " << round;
        ASSERT_TRUE(same(portable, avx2)) << "round " << round;

        // Both stop after the first line feed, at the valid bytes' end, or past a line's room.
        const size_t feed = to_feed ? text.find('\n') : std::string::npos;
        const size_t room = line_masks_s::max_words * 64;
        // `npos` exceeds both limits, so a text without a feed falls through to the other two
        // cases.
        if (feed < valid && feed < room)
            ASSERT_EQ(a, feed) << "round " << round;
        else if (valid <= room)
            ASSERT_EQ(a, valid) << "round " << round;
        else
            ASSERT_EQ(a, room) << "round " << round;

        // And both say what each byte is.
        for (size_t i = 0; i < portable.words * 64; ++i) {
            // Places from `valid` on must read as a byte of no class, even where the text itself
            // goes on. Bytes after a stopping feed but before `valid` are still expected in their
            // classes.
            const char c = i < valid ? text[i] : '\x01';
            const byte_classes_s& w = portable.word[i / 64];
            const auto bit = [&](uint64_t mask) { return (mask >> (i % 64)) & 1; };
            ASSERT_EQ(bit(w.feeds), c == '\n') << i;
            ASSERT_EQ(bit(w.cuts), c == ';' || c == '\0') << i;
            ASSERT_EQ(bit(w.slashes), c == '/') << i;
            ASSERT_EQ(bit(w.spaces), c == ' ' || c == '\t' || c == '\r' || c == '\n') << i;
            ASSERT_EQ(bit(w.equals), c == '=') << i;
            ASSERT_EQ(bit(w.groups), c == '"' || c == '{') << i;
        }
    }
}
