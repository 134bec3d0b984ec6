// Names as a terminal may show them: a name read from a file can hold any byte, and a control
// character printed raw would move the cursor, clear the screen or ring the bell. Such bytes are
// printed as \xHH (two lower-case hex digits); every other byte is kept as it is.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

// The text with each control character (below 0x20, and 0x7f) as \xHH.
std::string printable(const char* text);

// A stream that writes into another with the control characters of what it is given as \xHH, all
// but the line breaks that end its lines: for multi-line texts such as the diagnostic dumps.
class printable_stream_c : public std::ostream {
public:
    explicit printable_stream_c(std::ostream& target);
    ~printable_stream_c() override;

private:
    class buffer_c : public std::streambuf {
    public:
        explicit buffer_c(std::ostream& target_) : target(target_) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        std::ostream& target;
    };
    buffer_c buffer;
};
