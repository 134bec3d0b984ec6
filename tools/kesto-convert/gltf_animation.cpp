/*
 * Reads the animations of a glTF file, text or binary, into node names and a list of curves per
 * animation; key times and values are taken over for cubic splines alone. The outer read splits a
 * binary file into JSON and binary chunk, json_reader_c turns the JSON into a tree of json_s, and
 * reading_c follows each channel to its sampler, accessors, buffer views and buffers. A failed
 * check ends in a fatal report, while accessor kinds that are not supported leave a reason in the
 * result. The tree and the input bytes must outlive reading_c, which refers to them without
 * copying.
 */
#include "tools/kesto-convert/gltf_animation.h"

#include "core/error.h"
#include "tools/kesto-convert/convert_module.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

namespace {

// Deeper nesting than any glTF file has is refused before it can exhaust the stack.
constexpr int depth_limit = 64;
// These are four ASCII characters each, as le32 reads them: the bytes g, l, T, F give 0x46546C67.
// The other two spell JSON and BIN with a closing zero byte.
constexpr uint32_t glb_magic = 0x46546C67, glb_json = 0x4E4F534A, glb_bin = 0x004E4942;

// The value of a hexadecimal digit in either case, or -1, which callers must test before they use
// it in arithmetic.
int hex_digit(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// One value of the parsed tree, with its children held by value, so the root owns everything below
// it. For an object, keys[i] names items[i]; the two lists must grow together.
struct json_s {
    enum kind_e { null, boolean, number, string, array, object };
    kind_e kind = null;
    double value = 0.0;             // numbers; booleans as 0 or 1
    std::string text;               // strings
    std::vector<json_s> items;      // array items, object values
    std::vector<std::string> keys;  // object keys, one per value

    // Gives null both for a missing key and for a value that is no object, so callers may ask it
    // of any value without testing the kind first. With a duplicate key the first one wins. The
    // pointer stays good only as long as the tree is not changed.
    const json_s* member(const char* key) const
    {
        if (kind != object)
            return nullptr;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key)
                return &items[i];
        return nullptr;
    }
};

// A strict reader of JSON text: the grammar exactly, strings checked as UTF-8 with their escapes
// decoded, nesting bounded. Every error is fatal with what was expected and where.
class json_reader_c {
public:
    // The text needs no closing zero, since each read is checked against the end. It is not copied
    // and must outlive the reader.
    json_reader_c(const char* file_name_, const char* text, size_t size)
        : file_name(file_name_), at(text), end(text + size)
    {
    }

    // Exactly one value may stand in the text: after it only white space is accepted, so a second
    // value or stray characters are fatal.
    json_s read()
    {
        json_s value = parse(0);
        skip_space();
        if (at != end)
            fail("Text after the glTF JSON!");
        return value;
    }

private:
    [[noreturn]] void fail(const char* message) const { ::fatal(convert_module, file_name, message); }

    void skip_space()
    {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r'))
            ++at;
    }

    // Skips white space even when the character does not match, but consumes the character itself
    // only on a match. That lets parse use it both for optional commas and, through expect, for
    // required signs.
    bool take(char c)
    {
        skip_space();
        if (at < end && *at == c) {
            ++at;
            return true;
        }
        return false;
    }

    void expect(char c)
    {
        if (!take(c))
            fail("Bad glTF JSON!");
    }

    // Picks the kind of value from its first character and calls itself for the children, one
    // level deeper each time. Anything that is no bracket, quote or known word is handed to
    // parse_number, which refuses what is not a number.
    json_s parse(int depth)
    {
        if (depth > depth_limit)
            fail("glTF JSON nested too deeply!");
        skip_space();
        if (at == end)
            fail("glTF JSON ends early!");
        json_s value;
        if (*at == '{') {
            ++at;
            value.kind = json_s::object;
            // The empty object needs its own test because the loop below wants a key at once and
            // after each comma. This also refuses a trailing comma: in {"a":1,} parse_string meets
            // the brace and fails. Arrays work the same way.
            if (take('}'))
                return value;
            do {
                skip_space();
                value.keys.push_back(parse_string());
                expect(':');
                value.items.push_back(parse(depth + 1));
            } while (take(','));
            expect('}');
        } else if (*at == '[') {
            ++at;
            value.kind = json_s::array;
            if (take(']'))
                return value;
            do
                value.items.push_back(parse(depth + 1));
            while (take(','));
            expect(']');
        } else if (*at == '"') {
            value.kind = json_s::string;
            value.text = parse_string();
        } else if (word("true")) {
            value.kind = json_s::boolean;
            value.value = 1.0;
        } else if (word("false")) {
            value.kind = json_s::boolean;
        } else if (word("null")) {
        } else {
            value.kind = json_s::number;
            value.value = parse_number();
        }
        return value;
    }

    // Consumes the word only when all of it is there. What follows is not looked at: for "truex"
    // the x stays unread and is refused by whichever caller expects a comma, a bracket or the end.
    bool word(const char* w)
    {
        const size_t n = std::strlen(w);
        if (static_cast<size_t>(end - at) < n || std::memcmp(at, w, n) != 0)
            return false;
        at += n;
        return true;
    }

    // Walks over the number by JSON's own grammar before converting it, since from_chars alone
    // would also take forms that JSON lacks, such as "inf" or "1.".
    double parse_number()
    {
        const char* start = at;
        auto digits = [&] {
            const char* first = at;
            while (at < end && *at >= '0' && *at <= '9')
                ++at;
            return at - first;
        };
        if (at < end && *at == '-')
            ++at;
        // A leading zero stands alone. In "012" the number ends after the 0, and the caller then
        // stumbles over the 12.
        if (at < end && *at == '0')
            ++at;
        else if (!digits())
            fail("Bad glTF JSON!");
        if (at < end && *at == '.') {
            ++at;
            if (!digits())
                fail("Bad glTF JSON!");
        }
        bool tiny = false;  // a negative exponent: out of range means too small
        if (at < end && (*at == 'e' || *at == 'E')) {
            ++at;
            tiny = at < end && *at == '-';
            if (at < end && (*at == '+' || *at == '-'))
                ++at;
            if (!digits())
                fail("Bad glTF JSON!");
        }
        double value = 0.0;
        // from_chars stops at the position the grammar check reached or earlier than the end of
        // the text, and it ignores the locale, so the decimal sign is a point on every system.
        const auto result = std::from_chars(start, at, value);
        // Out of range is the only failure left: too small is zero, too large is infinite, which is
        // no count and no time.
        if (result.ec != std::errc())
            value = (tiny ? 0.0 : HUGE_VAL) * (start[0] == '-' ? -1.0 : 1.0);
        return value;
    }

    // Reads exactly four digits, in either case, and leaves the position behind them, so a
    // surrogate pair can be read with two calls.
    unsigned hex4()
    {
        if (end - at < 4)
            fail("Bad glTF JSON!");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i, ++at) {
            const int digit = hex_digit(*at);
            if (digit < 0)
                fail("Bad glTF JSON!");
            code = code * 16 + static_cast<unsigned>(digit);
        }
        return code;
    }

    // Encodes a code point in one to four bytes, six bits in each byte after the first. U+00E9
    // gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. Callers must have joined surrogates
    // already; they are not checked here.
    static void append_utf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The length of the UTF-8 sequence at `at`, 0 when it is not one.
    size_t utf8_length() const
    {
        // There must be at least one byte left, which parse_string makes sure of before the call.
        const auto* p = reinterpret_cast<const unsigned char*>(at);
        const size_t left = static_cast<size_t>(end - at);
        const unsigned char c = p[0];
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        // The lead bytes C0 and C1 could start only overlong forms of ASCII, and F5 to F7 only
        // code points past U+10FFFF. The length is compared with the bytes left before the loop
        // touches them.
        if (n == 0 || n > left || (n == 2 && c < 0xC2) || (n == 4 && c > 0xF4))
            return 0;
        for (size_t i = 1; i < n; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return 0;
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0) || (c == 0xF0 && p[1] < 0x90) ||
            (c == 0xF4 && p[1] >= 0x90))
            return 0;
        return n;
    }

    // The position must be on the opening quote; white space is skipped by the caller, not here.
    // Returns the decoded text and leaves the position after the closing quote.
    std::string parse_string()
    {
        if (at == end || *at != '"')
            fail("Bad glTF JSON!");
        ++at;
        std::string out;
        while (true) {
            if (at == end)
                fail("glTF JSON ends early!");
            const char c = *at;
            if (c == '"') {
                ++at;
                return out;
            }
            // JSON wants control characters escaped, so a raw line break or tab inside a string is
            // refused.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("Bad glTF JSON!");
            if (c != '\\') {
                const size_t n = utf8_length();
                if (!n)
                    fail("glTF JSON is not UTF-8!");
                out.append(at, n);
                at += n;
                continue;
            }
            if (++at == end)
                fail("glTF JSON ends early!");
            const char e = *at++;
            // The two lists run in parallel: n is at index 5 of the first, and index 5 of the
            // second is the line feed. A zero character is kept from strchr, which would find the
            // list's own terminator and take it for a match.
            static const char plain[] = "\"\\/bfnrt", meant[] = "\"\\/\b\f\n\r\t";
            if (const char* p = e ? std::strchr(plain, e) : nullptr) {
                out += meant[p - plain];
            } else if (e == 'u') {
                unsigned code = hex4();
                // The second half of a surrogate pair cannot come first, and a first half must be
                // followed at once by an escaped second half. Otherwise the code would have no
                // UTF-8 form.
                if (code >= 0xDC00 && code < 0xE000)
                    fail("Bad glTF JSON!");
                if (code >= 0xD800 && code < 0xDC00) {
                    if (end - at < 2 || at[0] != '\\' || at[1] != 'u')
                        fail("Bad glTF JSON!");
                    at += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low >= 0xE000)
                        fail("Bad glTF JSON!");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, code);
            } else {
                fail("Bad glTF JSON!");
            }
        }
    }

    const char* file_name;
    const char* at;
    const char* end;
};

// The top byte is made unsigned before its shift, because as an int a value from 0x80 up would be
// shifted into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The bytes of a base64 text from `from` on; false when it is not base64.
bool decode_base64(const std::string& text, size_t from, std::vector<uint8_t>& out)
{
    uint32_t bits = 0;
    int held = 0;
    size_t padding = 0;
    // The start must not lie past the text's end, or the subtraction would wrap; the caller passes
    // the place after a comma it has found. The 3 leaves room for a last, incomplete group.
    out.reserve((text.size() - from) / 4 * 3 + 3);
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        // Padding may only close the text, so a digit after an equals sign is refused.
        if (padding)
            return false;
        const int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                      : c >= 'a' && c <= 'z' ? c - 'a' + 26
                      : c >= '0' && c <= '9' ? c - '0' + 52
                      : c == '+'             ? 62
                      : c == '/'             ? 63
                                             : -1;
        if (v < 0)
            return false;
        // Bits already given out are left to drift off the top, and the cast to one byte below
        // drops those still there. Only the lowest bits counted by held are waiting.
        bits = bits << 6 | static_cast<uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    // One digit in the last group leaves six bits, too few for a byte, and is refused. Two digits
    // leave four bits and three leave two, which are dropped without a look at their value.
    // Missing padding is accepted.
    return padding <= 2 && held < 6;
}

// The file name a relative URI gives, its escapes decoded; empty when it could leave the glTF file's
// folder (absolute, with a scheme, or with a ".." part) or holds a character no file name has.
std::string file_of_uri(const std::string& uri)
{
    std::string name;
    for (size_t i = 0; i < uri.size(); ++i) {
        char c = uri[i];
        if (c == '%') {
            // Testing for the second digit's place covers the first one too, so a percent sign
            // near the end of the text is refused without reading past it.
            const int high = i + 2 < uri.size() ? hex_digit(uri[i + 1]) : -1;
            const int low = high >= 0 ? hex_digit(uri[i + 2]) : -1;
            if (low < 0)
                return {};
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // The tests look at decoded characters, so an escaped backslash or colon counts like a
        // plain one. A colon is refused only before the first slash, where it could end a scheme:
        // "a:b" is refused and "a/b:c" is kept.
        if (c == '\0' || c == '\\' || (c == ':' && name.find('/') == std::string::npos))
            return {};
        name += c;
    }
    if (name.empty() || name[0] == '/')
        return {};
    // Goes through the parts between slashes, the last one included. "a/../b" is refused, while
    // "a/..b" stays because only a whole part of two dots counts. Escaped dots are decoded by now
    // and are caught as well.
    for (size_t start = 0; start <= name.size();) {
        const size_t slash = std::min(name.find('/', start), name.size());
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2)
            return {};
        start = slash + 1;
    }
    return name;
}

// Turns the parsed tree into curves for one file. It keeps references to the tree and the loader,
// so both must live until read returns, and it caches the buffers it has loaded for accessors that
// share one.
class reading_c {
public:
    reading_c(const char* file_name_, const json_s& root_, const uint8_t* bin_, size_t bin_size_,
              const gltf_animation_reader_c::file_loader_t& load_)
        : file_name(file_name_), root(root_), bin(bin_), bin_size(bin_size_), load(load_)
    {
    }

    gltf_animation_data_s read()
    {
        gltf_animation_data_s out;
        // A missing version, or one that is not text, does not stop the reading; only a text that
        // does not start with "2." gives the empty result.
        const json_s* version = root.member("asset") ? root.member("asset")->member("version") : nullptr;
        // Version 1 files keep their sections in objects by name, and their keys are straight lines.
        if (version && version->kind == json_s::string && version->text.compare(0, 2, "2.") != 0)
            return out;
        const json_s* nodes = list("nodes");
        for (const json_s& node : nodes ? nodes->items : none) {
            const json_s* name = node.member("name");
            // A node without a name still gets an entry, an empty one, so that a place in this
            // list is the node's index in the file, which is what curve.node holds.
            out.node_names.push_back(name && name->kind == json_s::string ? name->text : std::string());
        }
        const json_s* animations = list("animations");
        for (const json_s& animation : animations ? animations->items : none) {
            // Added before its channels are looked at, so an animation whose channels are all
            // skipped still keeps its place in the order.
            out.animations.emplace_back();
            const json_s* channels = animation.member("channels");
            const json_s* samplers = animation.member("samplers");
            if (!channels || channels->kind != json_s::array || !samplers || samplers->kind != json_s::array)
                fail("Animation without channels or samplers!");
            for (const json_s& channel : channels->items) {
                const json_s* target = channel.member("target");
                const json_s* path = target ? target->member("path") : nullptr;
                if (!path || path->kind != json_s::string)
                    fail("Animation channel without a target!");
                gltf_curve_s curve;
                if (path->text == "translation")
                    curve.path = gltf_curve_s::translation;
                else if (path->text == "rotation")
                    curve.path = gltf_curve_s::rotation;
                else if (path->text == "scale")
                    curve.path = gltf_curve_s::scale;
                else
                    continue;  // morph weights and paths of extensions move no node
                // A channel without a node moves nothing.
                if (!target->member("node"))
                    continue;
                // The node list is already complete here, so its size is the bound for the index.
                curve.node = static_cast<int>(index(*target, "node", out.node_names.size()));
                // Numbers per value: four for a rotation and three for a translation or scale.
                // read_cubic demands an accessor of this width.
                curve.width = curve.path == gltf_curve_s::rotation ? 4 : 3;
                const json_s& sampler = samplers->items[index(channel, "sampler", samplers->items.size())];
                const json_s* interpolation = sampler.member("interpolation");
                const std::string kind =
                    interpolation && interpolation->kind == json_s::string ? interpolation->text : "LINEAR";
                // A step or linear curve records its node, path and kind without keys, and its
                // accessors are not looked at. For LINEAR the curve keeps the interpolation it was
                // created with.
                if (kind == "STEP")
                    curve.interpolation = gltf_curve_s::step;
                else if (kind == "CUBICSPLINE")
                    read_cubic(sampler, curve, out.unread);
                else if (kind != "LINEAR")
                    fail("Unknown interpolation of an animation sampler!");
                // The curve is added even when read_cubic could not read its accessors; it then
                // has no keys, is not marked cubic, and the reason is in out.unread.
                out.animations.back().push_back(std::move(curve));
            }
        }
        return out;
    }

private:
    [[noreturn]] void fail(const char* message) const { ::fatal(convert_module, file_name, message); }

    // A missing section is allowed and gives null, whereas one of another kind is fatal. Callers
    // need to handle only null or a true array.
    const json_s* list(const char* key) const
    {
        const json_s* items = root.member(key);
        if (items && items->kind != json_s::array)
            fail("glTF section is not a list!");
        return items;
    }

    // A whole number in [0, limit), or in [0, limit] when `inclusive`.
    uint64_t whole(const json_s* value, uint64_t limit, bool inclusive = false) const
    {
        // The negated comparison also refuses a value that is not a number, and the last test
        // refuses infinity, which equals its own floor. The bound is 2 to the 53rd, up to which a
        // double holds each whole number exactly, so the cast that follows loses nothing.
        if (!value || value->kind != json_s::number || !(value->value >= 0.0) ||
            value->value != std::floor(value->value) || value->value > 9007199254740992.0)
            fail("Bad number in the glTF file!");
        const auto n = static_cast<uint64_t>(value->value);
        if (inclusive ? n > limit : n >= limit)
            fail("glTF index or length past the data!");
        return n;
    }

    size_t index(const json_s& owner, const char* key, size_t count) const
    {
        return static_cast<size_t>(whole(owner.member(key), count));
    }

    // A missing section counts as an empty one: no index is below zero items, so the call to index
    // ends fatally before the null list could be used.
    const json_s& item(const char* section, const json_s& owner, const char* key) const
    {
        const json_s* items = list(section);
        const size_t n = index(owner, key, items ? items->items.size() : 0);
        return items->items[n];
    }

    // The bytes of buffer `number`, at least its stated length of them, loaded once.
    const std::vector<uint8_t>& buffer(size_t number)
    {
        // The number must be a valid index into the buffers section, which numbers checks before
        // it calls. Each vector sits behind a pointer in a map, so references handed out stay good
        // while further buffers are added.
        if (const auto found = buffers.find(number); found != buffers.end())
            return *found->second;
        const json_s& buffer = list("buffers")->items[number];
        const uint64_t length = whole(buffer.member("byteLength"), UINT64_MAX);
        auto bytes = std::make_unique<std::vector<uint8_t>>();
        const json_s* uri = buffer.member("uri");
        // Without a URI the data is the binary chunk of a binary file, which only the first buffer
        // may use.
        if (!uri) {
            // The binary chunk may be up to three bytes longer than the buffer it holds.
            if (number != 0 || !bin || length > bin_size)
                fail("glTF buffer past the binary chunk!");
            bytes->assign(bin, bin + length);
        } else if (uri->kind != json_s::string) {
            fail("Bad buffer URI in the glTF file!");
        } else if (uri->text.compare(0, 5, "data:") == 0) {
            // The marker ";base64" has seven characters and must end right before the comma, which
            // is why a comma earlier than that is refused before the subtraction.
            const size_t comma = uri->text.find(',');
            if (comma == std::string::npos || comma < 7 || uri->text.compare(comma - 7, 7, ";base64") != 0 ||
                !decode_base64(uri->text, comma + 1, *bytes))
                fail("Buffer data URI of the glTF file is not base64!");
            if (bytes->size() < length)
                fail("glTF buffer longer than its data!");
        } else {
            const std::string name = file_of_uri(uri->text);
            if (name.empty())
                ::fatal(convert_module, uri->text.substr(0, 200).c_str(),
                        "Buffer file outside the glTF file's folder refused!");
            *bytes = load(name, length);
            if (bytes->size() < length)
                fail("glTF buffer longer than its data!");
        }
        // Each branch has shown by now that this many bytes exist, so the file's stated length
        // cannot make the vector grow here; it only cuts off a surplus.
        bytes->resize(static_cast<size_t>(length));
        return *buffers.emplace(number, std::move(bytes)).first->second;
    }

    // The numbers of an accessor of `width` numbers an element, as floating point; false with the
    // reason when the accessor is of a kind not read here.
    bool numbers(const json_s& accessor, int width, std::vector<double>& out, std::string& unread)
    {
        // The type must match the width asked for: 1 for key times, 3 or 4 for values. A mismatch
        // is an error in the file and fatal, unlike the kinds below that are merely not read.
        static const std::map<std::string, int> widths = {{"SCALAR", 1}, {"VEC3", 3}, {"VEC4", 4}};
        const json_s* type = accessor.member("type");
        const auto found = type && type->kind == json_s::string ? widths.find(type->text) : widths.end();
        if (found == widths.end() || found->second != width)
            fail("Animation accessor of the wrong type!");
        if (accessor.member("sparse")) {
            unread = "sparse accessors";
            return false;
        }
        const json_s* normalized = accessor.member("normalized");
        const bool scaled = normalized && normalized->kind == json_s::boolean && normalized->value != 0.0;
        const uint64_t component_type = whole(accessor.member("componentType"), 6000);
        // Floats, or for the normalized integer kinds the largest value and whether it is signed.
        struct component_s {
            uint64_t type;
            size_t size;
            double largest;
            bool is_signed;
        };
        static const component_s components[] = {{5126, 4, 0.0, true},
                                                 {5120, 1, 127.0, true},
                                                 {5121, 1, 255.0, false},
                                                 {5122, 2, 32767.0, true},
                                                 {5123, 2, 65535.0, false}};
        const component_s* component = nullptr;
        // Integer kinds are accepted only when normalized, since without scaling they have no
        // entry that fits. Other codes find no match and are reported as unread.
        for (const component_s& c : components)
            if (c.type == component_type && (c.type == 5126 || scaled))
                component = &c;
        if (!component) {
            unread = "animation values of component type " + std::to_string(component_type);
            return false;
        }
        // The bytes of one element packed without gaps, which is also the stride when the view
        // gives none.
        const size_t element = component->size * static_cast<size_t>(width);
        const json_s* view_index = accessor.member("bufferView");
        // Fewer elements than the buffer holds bytes is the bound on what is made.
        uint64_t count_limit = 1;
        const uint8_t* bytes = nullptr;
        uint64_t stride = element;
        if (view_index) {
            const json_s& view = item("bufferViews", accessor, "bufferView");
            const std::vector<uint8_t>& data =
                buffer(index(view, "buffer", list("buffers") ? list("buffers")->items.size() : 0));
            // Each offset or length is limited by what is left of the range around it: the view by
            // the buffer, the accessor by the view. The subtractions therefore cannot wrap and the
            // final pointer stays within the data.
            const uint64_t view_offset =
                view.member("byteOffset") ? whole(view.member("byteOffset"), data.size(), true) : 0;
            const uint64_t view_length = whole(view.member("byteLength"), data.size() - view_offset, true);
            if (const json_s* given = view.member("byteStride")) {
                stride = whole(given, 253);
                if (stride < element)
                    fail("glTF buffer view's stride shorter than its elements!");
            }
            const uint64_t offset =
                accessor.member("byteOffset") ? whole(accessor.member("byteOffset"), view_length, true) : 0;
            if (offset % component->size)
                fail("glTF accessor not aligned to its components!");
            const uint64_t room = view_length - offset;
            // The last element needs only its own bytes, not a full stride. With 44 bytes of room,
            // elements of 12 and a stride of 16 this is 32 / 16 + 1 = 3, at 0, 16 and 32, the last
            // ending at 44.
            count_limit = room < element ? 0 : (room - element) / stride + 1;
            bytes = data.data() + view_offset + offset;
        } else {
            count_limit = expected_count;  // zeros, as many as the key times call for
        }
        const uint64_t count = whole(accessor.member("count"), count_limit, true);
        if (count == 0)
            fail("Animation accessor without elements!");
        out.assign(static_cast<size_t>(count) * static_cast<size_t>(width), 0.0);
        // Without a buffer view the zeros just assigned are the accessor's values.
        if (!bytes)
            return true;
        for (uint64_t i = 0; i < count; ++i)
            for (int k = 0; k < width; ++k) {
                const uint8_t* p = bytes + i * stride + static_cast<uint64_t>(k) * component->size;
                double value;
                if (component->size == 4) {
                    float f;
                    // Copied byte by byte because the address need not be aligned for a float.
                    std::memcpy(&f, p, 4);
                    value = f;
                } else {
                    // The bytes are joined without a sign first; the casts below then read the
                    // same bits as signed, so 0xFF becomes -1 for a one-byte kind.
                    const uint32_t raw = component->size == 1 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8);
                    const int32_t signed_raw =
                        component->size == 1 ? static_cast<int8_t>(raw) : static_cast<int16_t>(raw);
                    // The lowest signed value would fall just below the range: -128 / 127 is about
                    // -1.008 and is raised to -1.
                    value = component->is_signed ? std::max(signed_raw / component->largest, -1.0)
                                                 : raw / component->largest;
                }
                out[static_cast<size_t>(i) * width + k] = value;
            }
        return true;
    }

    // Fills the curve from the sampler's two accessors, times first, because their number sets how
    // many values are expected. When either accessor is of a kind not read, the first such reason
    // in the file is kept and the curve stays without keys.
    void read_cubic(const json_s& sampler, gltf_curve_s& curve, std::string& unread)
    {
        std::string reason;
        expected_count = 1;  // key times of zeros increase only when there is one
        const json_s& input = item("accessors", sampler, "input");
        const json_s& output = item("accessors", sampler, "output");
        if (!numbers(input, 1, curve.times, reason)) {
            unread = unread.empty() ? reason : unread;
            return;
        }
        // Each key has three values, an in-tangent, the value itself and an out-tangent. This is
        // the limit for an output accessor that has no buffer view.
        expected_count = 3 * curve.times.size();
        if (!numbers(output, curve.width, curve.values, reason)) {
            unread = unread.empty() ? reason : unread;
            // Clears the times already read, so the curve is not left with keys that have no
            // values.
            curve.times.clear();
            return;
        }
        // Two rotation keys need 3 * 2 * 4 = 24 numbers. More are refused just as fewer are.
        if (curve.values.size() != 3 * curve.times.size() * static_cast<size_t>(curve.width))
            fail("Cubic spline without three values a key!");
        // Equal times are refused as well, so the distance between neighbouring keys is always
        // above zero.
        for (size_t k = 0; k < curve.times.size(); ++k)
            if (!std::isfinite(curve.times[k]) || (k && !(curve.times[k] > curve.times[k - 1])))
                fail("Animation key times not increasing!");
        for (const double v : curve.values)
            if (!std::isfinite(v))
                fail("Animation value not a number!");
        // Set last, so a curve marked cubic has keys that passed all the checks above.
        curve.interpolation = gltf_curve_s::cubic;
    }

    const char* file_name;
    const json_s& root;
    const uint8_t* bin;
    size_t bin_size;
    const gltf_animation_reader_c::file_loader_t& load;
    std::map<size_t, std::unique_ptr<std::vector<uint8_t>>> buffers;
    // The most elements an accessor without a buffer view may claim, as no data bounds it.
    // read_cubic must set it before each call to numbers.
    uint64_t expected_count = 1;
    // Stands in for an absent section in the loops of read. It is a const list like the others, so
    // the choice between them makes no copy.
    const std::vector<json_s> none;
};

}  // namespace

// The input bytes are not copied and must stay in place until read has returned.
gltf_animation_reader_c::gltf_animation_reader_c(const char* file_name_, const uint8_t* data_, size_t size_,
                                                 file_loader_t load_)
    : file_name(file_name_), data(data_), size(size_), load(std::move(load_))
{
}

gltf_animation_data_s gltf_animation_reader_c::read()
{
    const char* text = reinterpret_cast<const char*>(data);
    size_t text_size = size;
    const uint8_t* bin = nullptr;
    size_t bin_size = 0;
    if (size >= 4 && le32(data) == glb_magic) {
        // 20 bytes are the file header of 12 and the first chunk's header of 8, the least that the
        // reads below touch.
        if (size < 20 || le32(data + 4) != 2)
            ::fatal(convert_module, file_name, "Binary glTF file cut short or not of version 2!");
        const uint32_t total = le32(data + 8);
        const uint32_t json_length = le32(data + 12);
        // The total is known to be at least 20 before 20 is taken from it, so the subtraction
        // cannot wrap. Bytes of the input past the stated total are ignored.
        if (total > size || total < 20 || json_length > total - 20 || le32(data + 16) != glb_json)
            ::fatal(convert_module, file_name, "Binary glTF file cut short!");
        text = reinterpret_cast<const char*>(data + 20);
        text_size = json_length;
        const size_t next = 20 + static_cast<size_t>(json_length);
        // The second chunk is optional, and one of another type is passed over. A buffer that
        // needs the chunk then fails when it is loaded.
        if (total - next >= 8 && le32(data + next + 4) == glb_bin) {
            const uint32_t length = le32(data + next);
            if (length > total - next - 8)
                ::fatal(convert_module, file_name, "Binary glTF file cut short!");
            bin = data + next + 8;
            bin_size = length;
        }
    } else if (text_size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;  // a byte order mark, which some writers put first
        text_size -= 3;
    }
    // Kept in a variable because reading_c holds a reference to it until the last line is done.
    const json_s root = json_reader_c(file_name, text, text_size).read();
    if (root.kind != json_s::object)
        ::fatal(convert_module, file_name, "glTF JSON is not an object!");
    return reading_c(file_name, root, bin, bin_size, load).read();
}
