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
    const size_t length = std::strlen(line);
    if (length > line_room) {
        start_command();
        tokenize_bytes(line, line + length);
        return;
    }
    fill_window(line, length);
    window_source = nullptr;
    tokenize_window(0, length);
}

void getcommand_c::start_command()
{
    token_count = 0;
    positional_count = 0;
    named_mask = 0;
    read_mask = 0;
    malformed_mask = 0;
}

void getcommand_c::fill_window(const char* from, size_t length)
{
    std::memcpy(token_text, from, length);
    std::memcpy(name_text, from, length);
    classify_line(token_text, token_text + length, token_text + sizeof token_text, false, window_masks);
    // The word the text ends in counts the bytes after it as spaces, so every token has an end.
    const size_t last = length / 64;
    if (last == window_masks.words)
        window_masks.word[window_masks.words++] = {};
    window_masks.word[last].spaces |= ~uint64_t{0} << (length % 64);
    window_masks.word[window_masks.words] = {};
    window_source = from;
    window_length = length;
}

// Tokens are the runs between spaces, found 64 bytes at a time from the text's first byte, whatever its
// place in the window's words: a token begins where a space is followed by another byte and ends at the
// next space. A token with a quote or a brace in it is read byte by byte, and the walk goes on from
// where it ends. Each token lies in the window where it lies in the text.
void getcommand_c::tokenize_window(size_t from, size_t to)
{
    start_command();
    constexpr size_t none = ~size_t{0};
    tally_s tally;
    // The byte before the 64 at `base` is a space when `before` is 1.
    size_t base = from;
    uint64_t before = 1;
    // A token that runs on past the bytes walked so far, and its first '=', if it has one yet.
    size_t open = none;
    size_t open_equals = none;
    // A token from `at`, which has a quote or a brace in it; the walk goes on from its end.
    const auto take_group = [&](size_t at) {
        check_room(tally);
        unsigned length = 0;
        unsigned equals_at = 0;
        char* const token = token_text + at;
        const char* const after = scan_token(token, token_text + to, token, length, equals_at);
        // The names' copy holds the text as it is, which a group changes.
        char* const name = name_text + at;
        if (equals_at < length)
            std::memcpy(name, token, std::min<unsigned>(equals_at, name_capacity - 1));
        add_token(tally, token, length, equals_at, name);
        open = none;
        base = static_cast<size_t>(after - token_text);
        before = 1;
    };
    const auto finish = [&](size_t at, size_t stop, size_t equals) {
        check_room(tally);
        add_token(tally, token_text + at, static_cast<unsigned>(std::min<size_t>(stop - at, token_capacity - 1)),
                  static_cast<unsigned>(std::min<size_t>(equals - at, token_capacity)), name_text + at);
    };
    while (base < to) {
        // Past the text every byte is a space and nothing else.
        const uint64_t past = to - base < 64 ? ~uint64_t{0} << (to - base) : 0;
        const uint64_t spaces = bits_from(window_masks, &byte_classes_s::spaces, base) | past;
        const uint64_t equals = bits_from(window_masks, &byte_classes_s::equals, base);
        const uint64_t groups = bits_from(window_masks, &byte_classes_s::groups, base) & ~past;
        uint64_t starts = ~spaces & (spaces << 1 | before);
        uint64_t ends = spaces & ~(spaces << 1 | before);
        const size_t at_start = base;
        base += 64;
        before = spaces >> 63;
        if (open != none) {
            const uint64_t inside = ends ? ~(~uint64_t{0} << std::countr_zero(ends)) : ~uint64_t{0};
            if (groups & inside) {
                take_group(open);
                continue;
            }
            if (open_equals == none && (equals & inside))
                open_equals = at_start + static_cast<size_t>(std::countr_zero(equals));
            if (!ends)
                continue;
            finish(open, at_start + static_cast<size_t>(std::countr_zero(ends)),
                   open_equals == none ? to : open_equals);
            open = none;
            ends &= ends - 1;
        }
        while (starts) {
            const auto at = static_cast<unsigned>(std::countr_zero(starts));
            const uint64_t from_here = ~uint64_t{0} << at;
            if (groups & from_here & (ends ? ~(~uint64_t{0} << std::countr_zero(ends)) : ~uint64_t{0})) {
                take_group(at_start + at);
                break;
            }
            const uint64_t later_equals = equals & from_here;
            // A token with no end among these bytes runs on past them.
            if (!ends) {
                open = at_start + at;
                open_equals = later_equals ? at_start + static_cast<size_t>(std::countr_zero(later_equals)) : none;
                break;
            }
            // No '=' left in the word gives its end, which no token that ends in it reaches.
            finish(at_start + at, at_start + static_cast<size_t>(std::countr_zero(ends)),
                   at_start + static_cast<size_t>(std::countr_zero(later_equals)));
            starts &= starts - 1;
            ends &= ends - 1;
        }
    }
    // A token that runs to the text's end, where a word ends.
    if (open != none)
        finish(open, to, open_equals == none ? to : open_equals);
    keep(tally);
}

// A line too long to classify: its tokens are stored one after another, and their names in slots.
void getcommand_c::tokenize_bytes(const char* p, const char* end)
{
    window_source = nullptr;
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
