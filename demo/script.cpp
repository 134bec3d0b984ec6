#include "demo/script.h"

#include <cstring>

namespace {

// One line buffer serves every script: a command's tokens are copied out before the next line is read.
char line_buffer[script_c::line_capacity + 1];

bool is_join_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

script_c::script_c(const char* file_name) : getcommand_c(nullptr), name(file_name)
{
    object_name = name.c_str();
    file = std::make_unique<ifsfile_c>(file_name);
    cursor = file->data;
    end = file->data + file->size;
}

script_c::script_c(const ifsfile_c& loaded) : getcommand_c(nullptr), name(loaded.name)
{
    object_name = name.c_str();
    cursor = loaded.data;
    end = loaded.data + loaded.size;
}

const char* script_c::read_command()
{
    while (cursor < end) {
        // One logical line: physical lines joined by a backslash that only whitespace follows.
        unsigned length = 0;
        while (cursor < end) {
            const unsigned char c = *cursor++;
            if (c == '\n')
                break;
            if (c == '\\') {
                const unsigned char* after = cursor;
                while (after < end && is_join_space(*after))
                    ++after;
                if (after < end && *after == '\n') {
                    cursor = after + 1;
                    if (length < line_capacity)
                        line_buffer[length++] = ' ';
                    continue;
                }
            }
            if (length < line_capacity)
                line_buffer[length++] = static_cast<char>(c);
        }
        line_buffer[length] = '\0';

        // Comments: everything from the first ';', then from the first '/' if another follows it.
        if (char* semicolon = static_cast<char*>(std::memchr(line_buffer, ';', length))) {
            *semicolon = '\0';
            length = static_cast<unsigned>(semicolon - line_buffer);
        }
        if (char* slash = static_cast<char*>(std::memchr(line_buffer, '/', length)); slash && slash[1] == '/')
            *slash = '\0';

        tokenize(line_buffer);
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
