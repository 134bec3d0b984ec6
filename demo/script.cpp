#include "demo/script.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

script_watch_i* watch = nullptr;

// One line buffer serves every script: a command's tokens are copied out before the next line is read.
char line_buffer[script_c::line_capacity + 1];

bool is_join_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Bytes past the line buffer's capacity are read and dropped.
template <typename T> void append(char* line, unsigned& length, const T* from, const T* to)
{
    const size_t room = script_c::line_capacity - length;
    const size_t count = static_cast<size_t>(to - from) < room ? static_cast<size_t>(to - from) : room;
    std::memcpy(line + length, from, count);
    length += static_cast<unsigned>(count);
}

// The first byte at or after `from` that is '\n', ';' or NUL, or also '/' when `slash`; or `to`.
const unsigned char* find_mark(const unsigned char* from, const unsigned char* to, bool slash)
{
#if defined(__SSE2__)
    for (; to - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        __m128i marks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))),
            _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        if (slash)
            marks = _mm_or_si128(marks, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(marks)))
            return from + std::countr_zero(found);
    }
#endif
    for (; from < to; ++from)
        if (*from == '\n' || *from == ';' || *from == '\0' || (slash && *from == '/'))
            return from;
    return to;
}

// One physical line: it ends at its line feed, or at the file's end when `feed` is null, and it
// joins the next when a backslash that only whitespace follows ends it; `kept` is where the bytes
// the logical line keeps of it end.
struct physical_line_s {
    const unsigned char* stop;
    const unsigned char* kept;
    bool joins;
};

physical_line_s physical_line(const unsigned char* from, const unsigned char* feed, const unsigned char* file_end)
{
    const unsigned char* stop = feed ? feed : file_end;
    const unsigned char* last = stop;
    while (last > from && is_join_space(last[-1]))
        --last;
    const bool joins = feed && last > from && last[-1] == '\\';
    return {stop, joins ? last - 1 : stop, joins};
}

// Where a command's text ends in the bytes from `from` to `to`: at the first line feed or NUL, or
// where a comment begins: at the first ';', and at the first '/' if another follows it at once.
const unsigned char* text_end(const unsigned char* from, const unsigned char* to)
{
    const unsigned char* mark = find_mark(from, to, true);
    if (mark == to || *mark != '/' || (to - mark >= 2 && mark[1] == '/'))
        return mark;
    // The first '/' begins no comment, so no later one does.
    return find_mark(mark + 1, to, false);
}

}  // namespace

script_c::script_c(const char* file_name) : getcommand_c(nullptr), name(file_name)
{
    object_name = name.c_str();
    file = std::make_unique<ifsfile_c>(file_name);
    cursor = file->data;
    end = file->data + file->size;
    if (watch)
        watch->opened(*this);
}

script_c::script_c(const ifsfile_c& loaded) : getcommand_c(nullptr), name(loaded.name)
{
    object_name = name.c_str();
    cursor = loaded.data;
    end = loaded.data + loaded.size;
    if (watch)
        watch->opened(*this);
}

script_c::~script_c()
{
    if (watch)
        watch->closed(*this);
}

script_watch_i* script_c::set_watch(script_watch_i* next)
{
    script_watch_i* const previous = watch;
    watch = next;
    return previous;
}

const char* script_c::read_command()
{
    if (watch && token_count > 0)
        watch->command_done(*this);
    while (cursor < end) {
        line = next_line;
        // A physical line that neither joins the next nor passes the line buffer's capacity is
        // tokenised where it lies in the file.
        const unsigned char* text_stop = text_end(cursor, end);
        const unsigned char* feed =
            text_stop < end && *text_stop == '\n'
                ? text_stop
                : static_cast<const unsigned char*>(std::memchr(text_stop, '\n', end - text_stop));
        const physical_line_s physical = physical_line(cursor, feed, end);
        if (!physical.joins && physical.stop - cursor <= static_cast<ptrdiff_t>(line_capacity)) {
            const unsigned char* const begin = cursor;
            cursor = feed ? feed + 1 : end;
            next_line += feed != nullptr;
            tokenize(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(text_stop),
                     reinterpret_cast<const char*>(end));
        } else {
            const unsigned length = read_joined_line();
            const auto* text = reinterpret_cast<const unsigned char*>(line_buffer);
            tokenize(line_buffer, reinterpret_cast<const char*>(text_end(text, text + length)),
                     line_buffer + sizeof line_buffer);
        }
        if (token_count > 0)
            return params[0];
    }
    token_count = 0;
    positional_count = 0;
    return nullptr;
}

unsigned script_c::read_joined_line()
{
    // Physical lines joined by a backslash that only whitespace follows, cut at the buffer's capacity.
    unsigned length = 0;
    while (cursor < end) {
        const unsigned char* feed = static_cast<const unsigned char*>(std::memchr(cursor, '\n', end - cursor));
        const physical_line_s physical = physical_line(cursor, feed, end);
        append(line_buffer, length, cursor, physical.kept);
        cursor = feed ? feed + 1 : end;
        next_line += feed != nullptr;
        if (!physical.joins)
            break;
        static const char joint = ' ';
        append(line_buffer, length, &joint, &joint + 1);
    }
    line_buffer[length] = '\0';
    return length;
}

bool script_c::read_header(const char* word)
{
    const char* first = read_command();
    return first && std::strcmp(first, word) == 0;
}
