#include "demo/getcommand.h"

#include "core/module_tags.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <strings.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A line without quotes or braces as bit masks of its bytes, 64 to a word: which bytes are token
// spaces (bytes past the line's end count as spaces) and which are '='.
struct line_masks_s {
    static constexpr size_t mask_words = 32;  // longer lines are read byte by byte
    size_t words = 0;
    uint64_t spaces[mask_words];
    uint64_t equals[mask_words];
};

namespace {

bool is_token_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_number_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What a character is inside a token: 0 ends a plain run (whitespace, quotes and braces), 1 is
// plain, 2 is the plain '=' that makes a token named.
constexpr struct plain_table_s {
    unsigned char kind[256] = {};
    constexpr plain_table_s()
    {
        for (int c = 0; c < 256; ++c)
            kind[c] = c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '"' && c != '{';
        kind[static_cast<unsigned char>('=')] = 2;
    }
} plain_table;

unsigned plain_kind(char c) { return plain_table.kind[static_cast<unsigned char>(c)]; }

// Copies the run of plain characters at `p` into the token as far as it has room, noting where the
// first '=' kept lands; returns where the run ends, at `end` at the latest. Bytes up to `readable`
// may be read.
const char* copy_plain(const char* p, const char* end, const char* readable, char* token, unsigned& length,
                       unsigned& equals_at)
{
    constexpr unsigned room = getcommand_c::token_capacity - 1;
#if defined(__SSE2__)
    // Sixteen bytes at a time while they may be read and fit in the token whole.
    while (readable - p >= 16 && length + 16 <= room) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Every byte at or below ' ' may end the run: whitespace does, other control characters are
        // plain and are taken one at a time below.
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        const __m128i marks =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('{')));
        // The line's end stops the run too; bit 16 stands for a run that goes on past these bytes.
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, marks))) |
                           ~0u << std::min<ptrdiff_t>(end - p, 16);
        const auto equals = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('='))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(token + length), bytes);
        const auto taken = static_cast<unsigned>(std::countr_zero(stops));
        const unsigned kept_equals = equals & ((1u << taken) - 1u);
        if (kept_equals && equals_at == getcommand_c::token_capacity)
            equals_at = length + static_cast<unsigned>(std::countr_zero(kept_equals));
        p += taken;
        length += taken;
        if (taken == 16)
            continue;
        if (p == end || plain_kind(*p) == 0)
            return p;
        ++p;  // a plain control character, already stored
        ++length;
    }
#else
    (void)readable;
#endif
    for (unsigned kind; p < end && (kind = plain_kind(*p)) != 0; ++p)
        if (length < room) {
            if (kind == 2 && equals_at == getcommand_c::token_capacity)
                equals_at = length;
            token[length++] = *p;
        }
    return p;
}

// Fills the masks of a line; false when it is too long for them or holds a quote or brace.
bool plain_line_masks(const char* begin, size_t length, const char* readable, line_masks_s& masks)
{
    if (length > line_masks_s::mask_words * 64)
        return false;
    masks.words = (length + 63) / 64;
    uint64_t marked = 0;
    for (size_t word = 0; word < masks.words; ++word) {
        uint64_t spaces = 0;
        uint64_t equals = 0;
        uint64_t marks = 0;
        for (unsigned part = 0; part < 64 && word * 64 + part < length; part += 16) {
            const char* bytes = begin + word * 64 + part;
            char copy[16] = {};
            if (readable - bytes < 16) {
                std::memcpy(copy, bytes, static_cast<size_t>(readable - bytes));
                bytes = copy;
            }
#if defined(__SSE2__)
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
            const __m128i space = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
            const __m128i mark =
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('{')));
            spaces |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(space))} << part;
            equals |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('='))))} << part;
            marks |= uint64_t{static_cast<unsigned>(_mm_movemask_epi8(mark))} << part;
#else
            for (unsigned i = 0; i < 16; ++i) {
                spaces |= uint64_t{is_token_space(bytes[i])} << (part + i);
                equals |= uint64_t{bytes[i] == '='} << (part + i);
                marks |= uint64_t{bytes[i] == '"' || bytes[i] == '{'} << (part + i);
            }
#endif
        }
        const size_t in_word = length - word * 64;
        const uint64_t past = in_word < 64 ? ~uint64_t{0} << in_word : 0;
        masks.spaces[word] = spaces | past;
        masks.equals[word] = equals & ~past;
        marked |= marks & ~past;
    }
    return marked == 0;
}

// The first bit at or after `from` that is set in `words` (each flipped by `flip`), or the end of the words.
size_t next_bit(const uint64_t* words, size_t count, size_t from, uint64_t flip)
{
    size_t word = from / 64;
    if (word >= count)
        return count * 64;
    uint64_t bits = (words[word] ^ flip) & (~uint64_t{0} << (from % 64));
    while (!bits) {
        if (++word == count)
            return count * 64;
        bits = words[word] ^ flip;
    }
    return word * 64 + static_cast<size_t>(std::countr_zero(bits));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Numbers are read the same whatever locale the process runs in.
locale_t c_locale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

// Reads one decimal float at `text` (after leading whitespace). Returns where the number ends,
// or `text` itself when there is no number.
const char* scan_float(const char* text, double* value)
{
    const char* p = text;
    while (is_number_space(*p))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (is_digit(*p))
        ++p;
    bool any_digit = p > digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (is_digit(*p))
            ++p;
        any_digit = any_digit || p > fraction;
    }
    if (!any_digit)
        return text;
    if (*p == 'e' || *p == 'E') {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (is_digit(*exponent)) {
            p = exponent;
            while (is_digit(*p))
                ++p;
        }
    }
    // Only the decimal form counts, so the conversion sees a copy that ends where it does.
    char number[getcommand_c::token_capacity];
    const size_t length =
        static_cast<size_t>(p - start) < sizeof number - 1 ? static_cast<size_t>(p - start) : sizeof number - 1;
    std::memcpy(number, start, length);
    number[length] = '\0';
    *value = strtod_l(number, nullptr, c_locale());
    return p;
}

const char* skip_spaces(const char* p)
{
    while (is_number_space(*p))
        ++p;
    return p;
}

// Whether the text is one integer and nothing more, as the integer reader would take it.
bool int_is_whole(const char* text)
{
    const char* p = skip_spaces(text);
    if (*p == '+' || *p == '-')
        ++p;
    if (!is_digit(*p))
        return false;
    while (is_digit(*p))
        ++p;
    return !*skip_spaces(p);
}

// Whether the first `count` words are numbers, or all of them when there are fewer.
bool floats_are_whole(const char* text, unsigned count)
{
    double value = 0.0;
    const char* p = text;
    for (unsigned read = 0; read < count; ++read) {
        const char* after = scan_float(p, &value);
        if (after == p || (*after && !is_number_space(*after)))
            return false;
        p = after;
        if (!*skip_spaces(p))
            return true;
    }
    return true;
}

float double_to_float(double value)
{
    // Converting a double beyond float's range is undefined: it becomes the infinity of its sign.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max())
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool same_name(const char* a, const char* b) { return b && strcasecmp(a, b) == 0; }

}  // namespace

int32_t text_to_int(const char* text)
{
    const char* p = text;
    while (is_number_space(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    // No overflow check: the value wraps as 32-bit arithmetic does.
    uint32_t value = 0;
    while (is_digit(*p))
        value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

float text_to_float(const char* text)
{
    double value = 0.0;
    scan_float(text, &value);
    return double_to_float(value);
}

unsigned text_to_floats(const char* text, float* out, unsigned count)
{
    char limited[getcommand_c::token_capacity];
    std::strncpy(limited, text, sizeof limited - 1);
    limited[sizeof limited - 1] = '\0';

    const char* p = limited;
    unsigned read = 0;
    while (read < count) {
        double value = 0.0;
        const char* after = scan_float(p, &value);
        if (after == p)
            break;
        out[read++] = double_to_float(value);
        p = after;
    }
    return read;
}

getcommand_c::getcommand_c(const char* file_name) : error_c(module_script, file_name) {}

void getcommand_c::tokenize(const char* line)
{
    const char* const end = line + std::strlen(line);
    tokenize(line, end, end);
}

void getcommand_c::tokenize(const char* begin, const char* end, const char* readable)
{
    token_count = 0;
    positional_count = 0;
    named_mask = 0;
    read_mask = 0;
    malformed_mask = 0;
    line_masks_s masks;
    if (plain_line_masks(begin, static_cast<size_t>(end - begin), readable, masks)) {
        tokenize_plain(begin, static_cast<size_t>(end - begin), readable, masks);
        return;
    }
    const char* p = begin;
    const auto space_at = [end](const char* at) { return at < end && is_token_space(*at); };
    for (;;) {
        while (space_at(p))
            ++p;
        if (p == end)
            break;
        if (token_count == max_tokens)
            fatal("Out of parameter buffer!");

        char* token = params[token_count];
        unsigned length = 0;
        // Where the first '=' kept in the token is; the token's bytes are read once, so a named
        // token is known without searching it again.
        unsigned equals_at = token_capacity;
        auto put = [&](char c) {
            if (length < token_capacity - 1) {
                if (c == '=' && equals_at == token_capacity)
                    equals_at = length;
                token[length++] = c;
            }
        };
        while (p < end && !is_token_space(*p)) {
            if (*p == '"') {
                for (++p; p < end && *p != '"'; ++p)
                    put(*p);
                p += p < end;
            } else if (*p == '{') {
                for (++p; space_at(p); ++p) {
                }
                while (p < end && *p != '}') {
                    if (space_at(p)) {
                        while (space_at(p))
                            ++p;
                        put(' ');
                    } else {
                        put(*p++);
                    }
                }
                p += p < end;
            } else {
                p = copy_plain(p, end, readable, token, length, equals_at);
            }
        }
        token[length] = '\0';

        char* name = names[token_count];
        // The command's name is token 0 and counts as position 0, whatever characters it holds.
        if (token_count > 0 && equals_at < length) {
            named_mask |= 1u << token_count;
            size_t name_length = equals_at;
            if (name_length > name_capacity - 1)
                name_length = name_capacity - 1;
            std::memcpy(name, token, name_length);
            name[name_length] = '\0';
        } else {
            name[0] = '\0';
            ++positional_count;
        }
        ++token_count;
    }
}

// Tokens are the runs between spaces, found from the masks with few branches.
void getcommand_c::tokenize_plain(const char* begin, size_t line_length, const char* readable,
                                  const line_masks_s& masks)
{
    for (size_t at = 0;;) {
        at = next_bit(masks.spaces, masks.words, at, ~uint64_t{0});
        if (at >= line_length)
            return;
        if (token_count == max_tokens)
            fatal("Out of parameter buffer!");
        const size_t stop = next_bit(masks.spaces, masks.words, at, 0);
        const auto length = static_cast<unsigned>(std::min<size_t>(stop - at, token_capacity - 1));
        char* token = params[token_count];
        char* name = names[token_count];
        const char* from = begin + at;
        // Thirty-two bytes and then whole sixteen-byte blocks, where the source may be read that far
        // (the slots always have room); the name's bytes come from the source as well, as reading
        // the token just stored, overlapping its terminator, would stall.
        if (readable - from >= static_cast<ptrdiff_t>(std::max<size_t>(name_capacity, (length + 15u) & ~15u))) {
            std::memcpy(token, from, name_capacity);
            for (size_t done = name_capacity; done < length; done += 16)
                std::memcpy(token + done, from + done, 16);
            std::memcpy(name, from, name_capacity);
        } else {
            std::memcpy(token, from, length);
            std::memcpy(name, token, name_capacity);
        }
        token[length] = '\0';

        // The command's name is token 0 and counts as position 0, whatever characters it holds.
        const size_t equals = next_bit(masks.equals, masks.words, at, 0) - at;
        const bool named = token_count > 0 && equals < length;
        name[named ? std::min<size_t>(equals, name_capacity - 1) : 0] = '\0';
        named_mask |= uint32_t{named} << token_count;
        positional_count += !named;
        ++token_count;
        at = stop;
    }
}

const char* getcommand_c::find(int position) const
{
    if (position < 0)
        return nullptr;
    int seen = 0;
    for (unsigned i = 0; i < token_count; ++i) {
        if (is_named(i))
            continue;
        if (seen++ == position)
            return params[i];
    }
    return nullptr;
}

const char* getcommand_c::find(const char* name) const { return find(name, nullptr); }

const char* getcommand_c::find(const char* name, const char* short_name) const
{
    for (unsigned i = 0; i < token_count; ++i) {
        // A token that begins with '=' has no name any lookup could give.
        if (!is_named(i) || !names[i][0])
            continue;
        if (same_name(names[i], name) || same_name(names[i], short_name)) {
            read_mask |= 1u << i;
            return std::strchr(params[i], '=') + 1;
        }
    }
    return nullptr;
}

void getcommand_c::judge(const char* value, bool whole) const
{
    if (whole)
        return;
    const auto offset = static_cast<size_t>(value - &params[0][0]);
    if (offset < sizeof params)
        malformed_mask |= 1u << (offset / token_capacity);
}

const char* getcommand_c::as_int(const char* value) const
{
    if (value)
        judge(value, int_is_whole(value));
    return value;
}

const char* getcommand_c::as_float(const char* value) const { return as_floats(value, 1); }

const char* getcommand_c::as_floats(const char* value, unsigned count) const
{
    if (value)
        judge(value, floats_are_whole(value, count));
    return value;
}

const char* getcommand_c::require(int position) const
{
    const char* value = find(position);
    if (!value)
        fatal(token_count > 0 ? params[0] : nullptr, "Invalid number of parameters!");
    return value;
}

const char* getcommand_c::require(const char* name, const char* short_name) const
{
    const char* value = find(name, short_name);
    if (!value)
        fatal(name, "Parameter not found!");
    return value;
}

const char* getcommand_c::get_string(int position) const { return require(position); }
const char* getcommand_c::get_string(const char* name) const { return require(name, nullptr); }
const char* getcommand_c::get_string(const char* name, const char* short_name) const
{
    return require(name, short_name);
}
const char* getcommand_c::get_string(int position, const char* def) const
{
    const char* value = find(position);
    return value ? value : def;
}
const char* getcommand_c::get_string(const char* name, const char* short_name, const char* def) const
{
    const char* value = find(name, short_name);
    return value ? value : def;
}

int32_t getcommand_c::get_int(int position) const { return text_to_int(as_int(require(position))); }
int32_t getcommand_c::get_int(const char* name) const { return text_to_int(as_int(require(name, nullptr))); }
int32_t getcommand_c::get_int(const char* name, const char* short_name) const
{
    return text_to_int(as_int(require(name, short_name)));
}
int32_t getcommand_c::get_int(int position, int32_t def) const
{
    const char* value = find(position);
    return value ? text_to_int(as_int(value)) : def;
}
int32_t getcommand_c::get_int(const char* name, int32_t def) const { return get_int(name, nullptr, def); }
int32_t getcommand_c::get_int(const char* name, const char* short_name, int32_t def) const
{
    const char* value = find(name, short_name);
    return value ? text_to_int(as_int(value)) : def;
}

float getcommand_c::get_float(int position) const { return text_to_float(as_float(require(position))); }
float getcommand_c::get_float(const char* name) const { return text_to_float(as_float(require(name, nullptr))); }
float getcommand_c::get_float(const char* name, const char* short_name) const
{
    return text_to_float(as_float(require(name, short_name)));
}
float getcommand_c::get_float(int position, float def) const
{
    const char* value = find(position);
    return value ? text_to_float(as_float(value)) : def;
}
float getcommand_c::get_float(const char* name, float def) const { return get_float(name, nullptr, def); }
float getcommand_c::get_float(const char* name, const char* short_name, float def) const
{
    const char* value = find(name, short_name);
    return value ? text_to_float(as_float(value)) : def;
}

namespace {

// The three or four float components of the value types, in order.
float* components(color_c& c) { return &c.r; }
float* components(vec3_c& v) { return &v.x; }
float* components(vec4_t& v) { return v.data(); }
constexpr unsigned component_count(const color_c&) { return 3; }
constexpr unsigned component_count(const vec3_c&) { return 3; }
constexpr unsigned component_count(const vec4_t&) { return 4; }

template <typename T> void read_into(const char* text, T* out)
{
    static_assert(sizeof(T) == sizeof(float) * component_count(T{}), "components must be packed floats");
    text_to_floats(text, components(*out), component_count(*out));
}

// The forms with a default read into a zeroed value, so components the text does not give are 0.
template <typename T> T read_or(const char* text, const T& def)
{
    if (!text)
        return def;
    T value{};
    read_into(text, &value);
    return value;
}

}  // namespace

void getcommand_c::get_color(int position, color_c* out) const
{
    read_into(as_floats(require(position), component_count(*out)), out);
}
void getcommand_c::get_color(const char* name, color_c* out) const
{
    read_into(as_floats(require(name, nullptr), component_count(*out)), out);
}
void getcommand_c::get_color(const char* name, const char* short_name, color_c* out) const
{
    read_into(as_floats(require(name, short_name), component_count(*out)), out);
}
color_c getcommand_c::get_color(int position, const color_c& def) const
{
    return read_or(as_floats(find(position), component_count(def)), def);
}
color_c getcommand_c::get_color(const char* name, const color_c& def) const
{
    return read_or(as_floats(find(name), component_count(def)), def);
}
color_c getcommand_c::get_color(const char* name, const char* short_name, const color_c& def) const
{
    return read_or(as_floats(find(name, short_name), component_count(def)), def);
}

void getcommand_c::get_vec3(int position, vec3_c* out) const
{
    read_into(as_floats(require(position), component_count(*out)), out);
}
void getcommand_c::get_vec3(const char* name, vec3_c* out) const
{
    read_into(as_floats(require(name, nullptr), component_count(*out)), out);
}
void getcommand_c::get_vec3(const char* name, const char* short_name, vec3_c* out) const
{
    read_into(as_floats(require(name, short_name), component_count(*out)), out);
}
vec3_c getcommand_c::get_vec3(int position, const vec3_c& def) const
{
    return read_or(as_floats(find(position), component_count(def)), def);
}
vec3_c getcommand_c::get_vec3(const char* name, const vec3_c& def) const
{
    return read_or(as_floats(find(name), component_count(def)), def);
}
vec3_c getcommand_c::get_vec3(const char* name, const char* short_name, const vec3_c& def) const
{
    return read_or(as_floats(find(name, short_name), component_count(def)), def);
}

void getcommand_c::get_vec4(int position, vec4_t* out) const
{
    read_into(as_floats(require(position), component_count(*out)), out);
}
void getcommand_c::get_vec4(const char* name, vec4_t* out) const
{
    read_into(as_floats(require(name, nullptr), component_count(*out)), out);
}
void getcommand_c::get_vec4(const char* name, const char* short_name, vec4_t* out) const
{
    read_into(as_floats(require(name, short_name), component_count(*out)), out);
}
vec4_t getcommand_c::get_vec4(int position, const vec4_t& def) const
{
    return read_or(as_floats(find(position), component_count(def)), def);
}
vec4_t getcommand_c::get_vec4(const char* name, const vec4_t& def) const
{
    return read_or(as_floats(find(name), component_count(def)), def);
}
vec4_t getcommand_c::get_vec4(const char* name, const char* short_name, const vec4_t& def) const
{
    return read_or(as_floats(find(name, short_name), component_count(def)), def);
}
