/*
 * Turns script text into per-class bit masks, 64 bytes at a time. A functor chosen at compile
 * time, using SSE2 where available and plain byte tests elsewhere, classifies one block and is
 * handed to classify_words with the caller's bounds. At run time classify_line picks between that
 * build and the AVX2 one.
 */
#include "demo/line_masks.h"
#include "demo/line_masks_loop.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
struct classify_sse2_s {
    byte_classes_s operator()(const char* p) const
    {
        byte_classes_s classes{};
        const auto equal = [](__m128i bytes, char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
        const auto bits = [](__m128i marked, unsigned part) {
            // The movemask gives 16 bits, so it is widened to 64 before the shift, or the bits of
            // later parts would be lost. A ';' at byte 35 is bit 3 of the part at 32, and 3 + 32
            // puts it at bit 35.
            return uint64_t{static_cast<unsigned>(_mm_movemask_epi8(marked))} << part;
        };
        for (unsigned part = 0; part < 64; part += 16) {
            // The load is unaligned because a text may start at any address; all 64 bytes from p
            // must be readable.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + part));
            const __m128i feed = equal(v, '\n');
            classes.feeds |= bits(feed, part);
            classes.cuts |= bits(_mm_or_si128(equal(v, ';'), equal(v, '\0')), part);
            classes.slashes |= bits(equal(v, '/'), part);
            classes.spaces |= bits(
                _mm_or_si128(_mm_or_si128(equal(v, ' '), equal(v, '\t')), _mm_or_si128(equal(v, '\r'), feed)), part);
            classes.equals |= bits(equal(v, '='), part);
            classes.groups |= bits(_mm_or_si128(equal(v, '"'), equal(v, '{')), part);
        }
        return classes;
    }
};
using classify_portable_s = classify_sse2_s;
#else
struct classify_bytes_s {
    byte_classes_s operator()(const char* p) const
    {
        byte_classes_s classes{};
        for (unsigned i = 0; i < 64; ++i) {
            const char c = p[i];
            // The one must be 64 bits wide, as i reaches 63.
            const uint64_t bit = uint64_t{1} << i;
            classes.feeds |= c == '\n' ? bit : 0;
            classes.cuts |= c == ';' || c == '\0' ? bit : 0;
            classes.slashes |= c == '/' ? bit : 0;
            classes.spaces |= c == ' ' || c == '\t' || c == '\r' || c == '\n' ? bit : 0;
            classes.equals |= c == '=' ? bit : 0;
            classes.groups |= c == '"' || c == '{' ? bit : 0;
        }
        return classes;
    }
};
using classify_portable_s = classify_bytes_s;
#endif

}  // namespace

size_t classify_line_portable(const char* from, const char* valid, const char* readable, bool to_feed,
                              line_masks_s& masks)
{
    return classify_words(from, valid, readable, to_feed, masks, classify_portable_s{});
}

bool has_avx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

size_t classify_line(const char* from, const char* valid, const char* readable, bool to_feed, line_masks_s& masks)
{
    // The processor is asked once, on the first call, and later calls reuse the answer.
    static const bool avx2 = has_avx2();
    return avx2 ? classify_line_avx2(from, valid, readable, to_feed, masks)
                : classify_line_portable(from, valid, readable, to_feed, masks);
}
