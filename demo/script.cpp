#include "demo/script.h"

#include "demo/line_masks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

script_watch_i* watch = nullptr;

// One line buffer serves every script: a joined line is copied to the window before the next is read.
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
    const char* const file_end = reinterpret_cast<const char*>(end);
    while (cursor < end) {
        line = next_line;
        // A physical line that neither joins the next nor passes the line buffer's capacity is
        // tokenised in the window, which holds as many whole lines of the file as it has room for.
        const char* const at = reinterpret_cast<const char*>(cursor);
        const auto fill_from_here = [&] {
            fill_window(at, std::min<size_t>(window_capacity, static_cast<size_t>(file_end - at)));
        };
        if (!window_source || at < window_source || at >= window_source + window_length)
            fill_from_here();
        // Most lines end within the 64 bytes from their start.
        const auto feed_from = [this](size_t start) {
            const uint64_t feeds = bits_from(window_masks, &byte_classes_s::feeds, start);
            return feeds ? start + static_cast<size_t>(std::countr_zero(feeds))
                         : first_of(window_masks, &byte_classes_s::feeds, &byte_classes_s::feeds, start, window_length);
        };
        size_t from = static_cast<size_t>(at - window_source);
        size_t feed = feed_from(from);
        if (feed == window_length && from > 0 && window_source + window_length < file_end) {
            fill_from_here();
            from = 0;
            feed = feed_from(0);
        }
        const bool has_feed = feed < window_length;
        const size_t length = feed - from;
        if ((has_feed || window_source + window_length == file_end) && length <= line_capacity &&
            !physical_line(cursor, has_feed ? cursor + length : nullptr, end).joins) {
            cursor = has_feed ? cursor + length + 1 : end;
            next_line += has_feed;
            tokenize_window(from, text_end(window_masks, from, feed));
        } else {
            const unsigned joined = read_joined_line();
            fill_window(line_buffer, joined);
            window_source = nullptr;
            tokenize_window(0, text_end(window_masks, 0, joined));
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
