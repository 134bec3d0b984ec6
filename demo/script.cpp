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

// The first ';' (or '/' too, when `slash`) at or after `from`, or `length` when there is none.
size_t find_mark(const char* line, size_t from, size_t length, bool slash)
{
#if defined(__SSE2__)
    for (; from + 16 <= length; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + from));
        __m128i marks = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'));
        if (slash)
            marks = _mm_or_si128(marks, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(marks)))
            return from + static_cast<size_t>(std::countr_zero(found));
    }
#endif
    for (; from < length; ++from)
        if (line[from] == ';' || (slash && line[from] == '/'))
            return from;
    return length;
}

// Where the comment begins in a line whose terminator is at `line[length]`, or `length`: everything
// from the first ';', and from the first '/' if another follows it.
size_t comment_start(const char* line, size_t length)
{
    const size_t mark = find_mark(line, 0, length, true);
    if (mark == length || line[mark] == ';' || line[mark + 1] == '/')
        return mark;
    // The first '/' begins no comment, so no later one does.
    return find_mark(line, mark + 1, length, false);
}

} // namespace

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
        // One logical line: physical lines joined by a backslash that only whitespace follows.
        unsigned length = 0;
        line = next_line;
        while (cursor < end) {
            const unsigned char* feed = static_cast<const unsigned char*>(std::memchr(cursor, '\n', end - cursor));
            const unsigned char* stop = feed ? feed : end;
            const unsigned char* last = stop;
            while (last > cursor && is_join_space(last[-1]))
                --last;
            const bool joins = feed && last > cursor && last[-1] == '\\';
            const unsigned char* copy_end = joins ? last - 1 : stop;
            append(line_buffer, length, cursor, copy_end);
            cursor = feed ? feed + 1 : end;
            if (feed)
                ++next_line;
            if (!joins)
                break;
            static const char joint = ' ';
            append(line_buffer, length, &joint, &joint + 1);
        }
        line_buffer[length] = '\0';
        length = static_cast<unsigned>(comment_start(line_buffer, length));
        line_buffer[length] = '\0';
        tokenize(line_buffer, length);
        if (token_count > 0)
            return params[0];
    }
    token_count = 0;
    positional_count = 0;
    return nullptr;
}

bool script_c::read_header(const char* word)
{
    const char* first = read_command();
    return first && std::strcmp(first, word) == 0;
}
