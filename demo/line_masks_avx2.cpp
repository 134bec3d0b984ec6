// The line classifier for processors with AVX2; this file alone is built for them, and it is called
// only where the processor has it. It defines nothing inline that other files share.
#include "demo/line_masks.h"
#include "demo/line_masks_loop.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace {

uint64_t bits_of(__m256i low, __m256i high)
{
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
}

// Which bytes are one of a set of characters with distinct low nibbles: `table` holds each at its low
// nibble and elsewhere a byte whose low nibble differs from its place.
__m256i one_of(__m256i table, __m256i bytes) { return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes); }

__m256i table_of(char at0, char at2, char at9, char at10, char at11, char at13)
{
    const char x = static_cast<char>(0xff);  // matches at no place but the last, which holds 0
    return _mm256_setr_epi8(at0, x, at2, x, x, x, x, x, x, at9, at10, at11, x, at13, x, 0, at0, x, at2, x, x, x, x, x,
                            x, at9, at10, at11, x, at13, x, 0);
}

struct classify_avx2_s {
    byte_classes_s operator()(const char* p) const
    {
        const char x = static_cast<char>(0xff);
        const __m256i spaces = table_of(' ', x, '\t', '\n', x, '\r');
        const __m256i cuts = table_of('\0', x, x, x, ';', x);
        const __m256i groups = table_of(x, '"', x, x, '{', x);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const auto equal = [](__m256i bytes, char c) { return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c)); };
        return {
            bits_of(equal(low, '\n'), equal(high, '\n')), bits_of(one_of(cuts, low), one_of(cuts, high)),
            bits_of(equal(low, '/'), equal(high, '/')),   bits_of(one_of(spaces, low), one_of(spaces, high)),
            bits_of(equal(low, '='), equal(high, '=')),   bits_of(one_of(groups, low), one_of(groups, high)),
        };
    }
};

}  // namespace

size_t classify_line_avx2(const char* from, const char* valid, const char* readable, bool to_feed, line_masks_s& masks)
{
    return classify_words(from, valid, readable, to_feed, masks, classify_avx2_s{});
}

#else

size_t classify_line_avx2(const char* from, const char* valid, const char* readable, bool to_feed, line_masks_s& masks)
{
    return classify_line_portable(from, valid, readable, to_feed, masks);
}

#endif
