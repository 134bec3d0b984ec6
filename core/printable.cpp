/*
 * Makes control bytes visible, either in one string or in all that is written to a stream. The
 * stream passes its output through its own buffer, which escapes the bytes and writes them to the
 * target at once, keeping line feeds.
 */
#include "core/printable.h"

namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

void append_shown(std::string& shown, unsigned char byte)
{
    // The two halves of the byte pick the digits: 0x1b becomes \x1b.
    static const char hex[] = "0123456789abcdef";
    if (is_control(byte))
        shown += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    else
        shown += static_cast<char>(byte);
}

}  // namespace

std::string printable(const char* text)
{
    std::string shown;
    if (text)
        for (const char* c = text; *c; ++c)
            append_shown(shown, static_cast<unsigned char>(*c));
    return shown;
}

// The base is built before the buffer member, so it starts with none and gets it in the body.
printable_stream_c::printable_stream_c(std::ostream& target) : std::ostream(nullptr), buffer(target) { rdbuf(&buffer); }

printable_stream_c::~printable_stream_c() { flush(); }

// No put area is ever set, so single characters arrive here and take the same path as blocks.
printable_stream_c::buffer_c::int_type printable_stream_c::buffer_c::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize printable_stream_c::buffer_c::xsputn(const char* text, std::streamsize count)
{
    std::string shown;
    shown.reserve(static_cast<size_t>(count));
    for (std::streamsize i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n')
            shown += '\n';
        else
            append_shown(shown, byte);
    }
    target.write(shown.data(), static_cast<std::streamsize>(shown.size()));
    // Reports the characters taken in, not the longer escaped length, as the caller compares the
    // result with its own count.
    return target ? count : 0;
}

int printable_stream_c::buffer_c::sync()
{
    target.flush();
    return target ? 0 : -1;
}
