#include "demo/getcommand.h"
#include "demo/line_masks.h"

#include "core/module_tags.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <strings.h>

namespace {

bool is_token_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_number_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one token from `p`, which is no space, to the first whitespace outside quotes and braces or
// to `end`, storing at most 255 of its characters at `out`; returns where it ends. `equals_at` is
// where the first '=' stored lands, or the token capacity when none is.
const char* scan_token(const char* p, const char* end, char* out, unsigned& length, unsigned& equals_at)
{
    length = 0;
    equals_at = getcommand_c::token_capacity;
    const auto space_at = [end](const char* at) { return at < end && is_token_space(*at); };
    const auto put = [&](char c) {
        if (length < getcommand_c::token_capacity - 1) {
            if (c == '=' && equals_at == getcommand_c::token_capacity)
                equals_at = length;
            out[length++] = c;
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
            put(*p++);
        }
    }
    return p;
}

// Copies a line's text, whole 64-byte blocks at a time where the source may be read that far.
void copy_text(char* to, const char* from, size_t length, const char* readable)
{
    if (length <= 64 && readable - from >= 64) {
        std::memcpy(to, from, 64);
        return;
    }
    if (readable - from < static_cast<ptrdiff_t>((length + 63) & ~size_t{63})) {
        std::memcpy(to, from, length);
        return;
    }
    for (size_t done = 0; done < length; done += 64)
        std::memcpy(to + done, from + done, 64);
}

// A line's text as masks for its tokens: past the text every byte is a space and nothing else.
struct text_bits_s {
    uint64_t spaces[line_masks_s::max_words];
    uint64_t equals[line_masks_s::max_words];
    uint64_t groups[line_masks_s::max_words];
};

// The first bit from `from` on and before `to` set in the words, or `to`.
size_t first_set(const uint64_t* words, size_t from, size_t to)
{
    size_t word = from / 64;
    uint64_t bits = words[word] & (~uint64_t{0} << (from % 64));
    while (!bits) {
        if (++word * 64 >= to)
            return to;
        bits = words[word];
    }
    const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(bits));
    return at < to ? at : to;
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
    const auto length = static_cast<size_t>(end - begin);
    if (length > line_room) {
        start_command();
        tokenize_bytes(begin, end);
        return;
    }
    line_masks_s masks;
    classify_line(begin, end, readable, false, masks);
    tokenize(begin, length, masks, readable);
}

void getcommand_c::start_command()
{
    token_count = 0;
    positional_count = 0;
    named_mask = 0;
    read_mask = 0;
    malformed_mask = 0;
}

// Tokens are the runs between spaces, found by walking the bits of the masks a word at a time; a
// token with a quote or a brace in it is read byte by byte. Each lies in the line's copy where it
// lies in the line.
void getcommand_c::tokenize(const char* begin, size_t length, const line_masks_s& masks, const char* readable)
{
    start_command();
    if (length > line_room) {
        tokenize_bytes(begin, begin + length);
        return;
    }
    const size_t words = (length + 63) / 64;
    text_bits_s bits;
    uint64_t any_equals = 0;
    for (size_t word = 0; word < words; ++word) {
        // Past the text every byte is a space and nothing else.
        const size_t in_word = length - word * 64;
        const uint64_t past = in_word < 64 ? ~uint64_t{0} << in_word : 0;
        bits.spaces[word] = masks.word[word].spaces | past;
        bits.equals[word] = masks.word[word].equals & ~past;
        bits.groups[word] = masks.word[word].groups & ~past;
        any_equals |= bits.equals[word];
    }
    copy_text(token_text, begin, length, readable);
    if (any_equals)
        copy_text(name_text, begin, length, readable);

    tally_s tally;
    // The token from `at` to the next space, read byte by byte when it holds a group; returns where
    // it ends, which a group's spaces may put past the next space.
    const auto take = [&](size_t at) {
        check_room(tally);
        size_t stop = first_set(bits.spaces, at, length);
        char* const token = token_text + at;
        char* const name = name_text + at;
        unsigned token_length = 0;
        unsigned equals_at = token_capacity;
        if (first_set(bits.groups, at, stop) < stop) {
            stop = static_cast<size_t>(scan_token(begin + at, begin + length, token, token_length, equals_at) - begin);
            // The names' copy holds the line as it is, which a group changes.
            if (equals_at < token_length)
                std::memcpy(name, token, std::min<unsigned>(equals_at, name_capacity - 1));
        } else {
            token_length = static_cast<unsigned>(std::min<size_t>(stop - at, token_capacity - 1));
            equals_at = static_cast<unsigned>(std::min<size_t>(first_set(bits.equals, at, stop) - at, token_capacity));
        }
        add_token(tally, token, token_length, equals_at, name);
        return stop;
    };

    // A token the bits found, from `at` to `stop`, whose first '=' is at `equals_at` (past `stop` when
    // it has none).
    const auto finish = [&](size_t at, size_t stop, size_t equals_at) {
        check_room(tally);
        add_token(tally, token_text + at, static_cast<unsigned>(stop - at),
                  static_cast<unsigned>(std::min<size_t>(equals_at - at, token_capacity)), name_text + at);
    };

    // A token begins where a space is followed by another byte and ends at the next space, found from
    // the bits of a word, or of two when it runs into the next. A longer token, or one that holds a
    // group, is taken on its own, and the walk goes on from its end.
    constexpr size_t none = ~size_t{0};
    size_t open = none;  // a token that runs into the next word
    size_t open_equals = none;
    size_t from = 0;  // the bytes before it are taken
    for (size_t word = 0; word < words;) {
        const size_t base = word * 64;
        const uint64_t spaces = bits.spaces[word];
        const uint64_t before = word == 0 ? 1 : bits.spaces[word - 1] >> 63;
        const uint64_t equals = bits.equals[word];
        const uint64_t groups = bits.groups[word];
        uint64_t starts = ~spaces & (spaces << 1 | before) & ~uint64_t{0} << (from - base);
        uint64_t ends = spaces & ~(spaces << 1 | before);
        // Where a token taken on its own ended, its end is no other token's.
        if (open == none)
            ends &= ~((uint64_t{2} << (from - base)) - 1);
        size_t next = base + 64;
        if (open != none) {
            const uint64_t inside = ends ? ~(~uint64_t{0} << std::countr_zero(ends)) : ~uint64_t{0};
            if (!ends || (groups & inside)) {
                next = take(open);
                starts = 0;
            } else {
                if (open_equals >= base)
                    open_equals = base + static_cast<size_t>(std::countr_zero(equals));
                finish(open, base + static_cast<size_t>(std::countr_zero(ends)), open_equals);
                ends &= ends - 1;
            }
            open = none;
        }
        while (starts) {
            const auto at = static_cast<unsigned>(std::countr_zero(starts));
            const uint64_t from_here = ~uint64_t{0} << at;
            const size_t equals_at = base + static_cast<size_t>(std::countr_zero(equals & from_here));
            if (!ends) {
                if (groups & from_here) {
                    next = take(base + at);
                } else {
                    open = base + at;
                    open_equals = equals_at;
                }
                break;
            }
            const auto stop = static_cast<unsigned>(std::countr_zero(ends));
            if (groups & from_here & ~(~uint64_t{0} << stop)) {
                next = take(base + at);
                break;
            }
            finish(base + at, base + stop, equals_at);
            starts &= starts - 1;
            ends &= ends - 1;
        }
        from = next;
        word = next / 64;
    }
    // A token that runs to the text's end, which is a word's end.
    if (open != none)
        finish(open, length, open_equals);
    keep(tally);
}

// A line too long to classify: its tokens are stored one after another, and their names in slots.
void getcommand_c::tokenize_bytes(const char* p, const char* end)
{
    tally_s tally;
    size_t used = 0;
    for (;;) {
        while (p < end && is_token_space(*p))
            ++p;
        if (p == end)
            break;
        check_room(tally);
        char* const token = token_text + used;
        char* const name = name_text + tally.count * name_capacity;
        unsigned length = 0;
        unsigned equals_at = token_capacity;
        p = scan_token(p, end, token, length, equals_at);
        if (equals_at < length)
            std::memcpy(name, token, std::min<unsigned>(equals_at, name_capacity - 1));
        add_token(tally, token, length, equals_at, name);
        used += length + 1;
    }
    keep(tally);
}

void getcommand_c::check_room(const tally_s& tally)
{
    if (tally.count < max_tokens)
        return;
    keep(tally);
    fatal("Out of parameter buffer!");
}

// Ends the token and its name where they lie; `name` holds the token's first characters.
void getcommand_c::add_token(tally_s& tally, char* token, unsigned length, unsigned equals_at, char* name)
{
    token[length] = '\0';
    params[tally.count] = token;
    // The command's name is token 0 and counts as position 0, whatever characters it holds.
    const bool named = tally.count > 0 && equals_at < length;
    if (named) {
        name[std::min<unsigned>(equals_at, name_capacity - 1)] = '\0';
        names[tally.count] = name;
    } else {
        names[tally.count] = "";
    }
    tally.named |= uint32_t{named} << tally.count;
    tally.positional += !named;
    ++tally.count;
}

void getcommand_c::keep(const tally_s& tally)
{
    token_count = tally.count;
    positional_count = tally.positional;
    named_mask = tally.named;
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
    // A value lies in its token, and the tokens lie in order.
    const auto at = reinterpret_cast<uintptr_t>(value);
    for (unsigned i = token_count; i-- > 0;)
        if (reinterpret_cast<uintptr_t>(params[i]) <= at) {
            malformed_mask |= 1u << i;
            return;
        }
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
