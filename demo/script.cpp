#include "demo/script.h"

#include "demo/line_masks.h"

#include <cstring>

namespace {

script_watch_i* watch = nullptr;

// One line buffer serves every script: a command's tokens are copied out before the next line is read.
// It is classified 64 bytes at a time, so it has room for a whole last block.
char line_buffer[script_c::line_capacity + 64];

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
    line_masks_s masks;
    while (cursor < end) {
        line = next_line;
        // A physical line that neither joins the next nor passes the line buffer's capacity is
        // tokenised where it lies in the file, from the masks its bytes are classified into once.
        const char* const from = reinterpret_cast<const char*>(cursor);
        const char* const file_end = reinterpret_cast<const char*>(end);
        const size_t length = classify_line(from, file_end, file_end, true, masks);
        const unsigned char* const feed = cursor + length < end ? cursor + length : nullptr;
        if (length <= line_capacity && !physical_line(cursor, feed, end).joins) {
            cursor = feed ? feed + 1 : end;
            next_line += feed != nullptr;
            tokenize(from, text_length(masks, length), masks, file_end);
        } else {
            const unsigned joined = read_joined_line();
            classify_line(line_buffer, line_buffer + joined, line_buffer + sizeof line_buffer, false, masks);
            tokenize(line_buffer, text_length(masks, joined), masks, line_buffer + sizeof line_buffer);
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
