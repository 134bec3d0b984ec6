/*
 * Checks the script reader in two ways: fixed texts with expected tokens, names, numbers, line
 * counts and fatal reports, and a comparison with a second, slow reader written here. Each text
 * goes to a file in a scratch directory, and script_c reads it back one command at a time. For the
 * comparison, read_plainly turns the text into a list of command_s. That list then steers
 * read_by_script, which must know beforehand where a fatal report is due. The last three tests use
 * this pair to place awkward pieces at many offsets and in random mixtures, where expected results
 * by hand would be impractical.
 */
#include "demo/script.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A script over bytes in memory, read the way the file layer would serve them.
class memory_script_c {
public:
    // The initializer of `file` writes the text before the body opens it, so the script exists on
    // disk by the time script_c looks for it.
    explicit memory_script_c(const std::string& text) : file(scratch.write("test.dem", text))
    {
        // The script is opened by its bare name, so the scratch directory must be the working
        // directory at that moment. This object lasts only for the constructor, while the commands
        // are read later.
        const working_dir_c here(scratch.path());
        script = std::make_unique<script_c>("test.dem");
    }
    script_c& operator*() { return *script; }
    script_c* operator->() { return script.get(); }

private:
    // Order matters here: `file` is initialized through `scratch`, so `scratch` must be declared
    // first. Members are destroyed in reverse, so the reader goes before the directory that holds
    // its file.
    scratch_dir_c scratch;
    std::filesystem::path file;
    std::unique_ptr<script_c> script;
};

std::vector<std::string> tokens_of(const script_c& s)
{
    // The tokens are copied into strings, so a result can be kept and compared after the reader
    // has moved on to another command.
    std::vector<std::string> tokens;
    for (unsigned i = 0; i < s.token_count; ++i)
        tokens.emplace_back(s.params[i]);
    return tokens;
}

// Every logical line's tokens, in order.
std::vector<std::vector<std::string>> read_all(const std::string& text)
{
    memory_script_c s(text);
    std::vector<std::vector<std::string>> lines;
    // A null return ends the script. Blank and comment-only lines give no entry at all, so an
    // entry's index is not a line number.
    while (s->read_command())
        lines.push_back(tokens_of(*s));
    return lines;
}

using lines_t = std::vector<std::vector<std::string>>;

// What one command read leaves: where it began, its tokens and their names; or a fatal report.
struct command_s {
    unsigned line = 0;
    std::vector<std::string> tokens;
    // Runs parallel to `tokens`: an entry is empty where the token has no usable name, so both
    // vectors have the same length, which the printing below relies on.
    std::vector<std::string> names;
    // Empty unless the read ended in a fatal report; in that case `tokens` and `names` are left
    // empty.
    std::string fatal;
    bool operator==(const command_s&) const = default;
};

// GoogleTest prints a failed comparison through this operator. It has to sit in the namespace of
// command_s to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const command_s& c)
{
    out << "line " << c.line << (c.fatal.empty() ? "" : " fatal: " + c.fatal) << ':';
    for (size_t i = 0; i < c.tokens.size(); ++i)
        out << " [" << c.tokens[i] << "](" << c.names[i] << ')';
    return out << '\n';
}

// The reader's rules stated plainly, one byte at a time, to hold the fast reader against.
std::vector<command_s> read_plainly(const std::string& text)
{
    std::vector<command_s> commands;
    size_t at = 0;
    unsigned next_line = 1;
    while (at < text.size()) {
        // Physical lines join when a backslash ends them, spaces, tabs and carriage returns aside.
        const unsigned first_line = next_line;
        std::string line;
        for (;;) {
            const size_t feed = text.find('\n', at);
            std::string physical = text.substr(at, feed == std::string::npos ? std::string::npos : feed - at);
            at = feed == std::string::npos ? text.size() : feed + 1;
            bool joins = false;
            if (feed != std::string::npos) {
                ++next_line;
                const size_t last = physical.find_last_not_of(" \t\r");
                joins = last != std::string::npos && physical[last] == '\\';
                // Cutting at the backslash also drops the blanks after it. A line that is blank or
                // does not end in a backslash keeps all its bytes.
                if (joins)
                    physical.resize(last);
            }
            line += physical;
            if (!joins)
                break;
            // The space keeps words on either side of a join apart: "first \" followed by "second"
            // gives two tokens, even if the second line starts at its first column.
            line += ' ';
        }
        // The limit applies to the joined line, not to each physical line, and the excess is
        // dropped rather than carried into the next command.
        line.resize(std::min<size_t>(line.size(), 2048));
        // A comment runs from the first ';', or from the first '/' when a second follows it at once.
        const size_t mark = line.find_first_of(";/");
        if (mark != std::string::npos) {
            if (line[mark] == ';' || (mark + 1 < line.size() && line[mark + 1] == '/'))
                line.resize(mark);
            else
                line.resize(std::min(line.size(), line.find(';', mark + 1)));
        }
        // A NUL byte ends the whole joined line, but the next line is still read.
        line.resize(std::min(line.size(), line.find('\0')));

        command_s command;
        command.line = first_line;
        // strchr also matches the terminating NUL of its set, so the last test keeps a NUL byte
        // from counting as a blank. Past the end of the line the answer is false, which lets the
        // loops below stop without checks of their own.
        const auto space = [&](size_t i) { return i < line.size() && std::strchr(" \t\r\n", line[i]) && line[i]; };
        size_t p = 0;
        for (;;) {
            while (space(p))
                ++p;
            if (p >= line.size())
                break;
            // Tested only once another token is known to begin, so blanks after the thirty-second
            // token do no harm. The report ends the whole reading, and the tokens gathered so far
            // are discarded.
            if (command.tokens.size() == 32) {
                command.fatal = "Out of parameter buffer!";
                command.tokens.clear();
                command.names.clear();
                commands.push_back(command);
                return commands;
            }
            std::string token;
            // Characters past 255 are consumed but not stored, so an overlong token is shortened
            // and the next one still starts in the right place.
            const auto put = [&](char c) {
                if (token.size() < 255)
                    token += c;
            };
            // Quoted and braced parts belong to the token they touch: "a b"c becomes the single
            // token a bc. Within quotes braces are plain characters, and within braces quotes are.
            while (p < line.size() && !space(p)) {
                if (line[p] == '"') {
                    for (++p; p < line.size() && line[p] != '"'; ++p)
                        put(line[p]);
                    // Steps over the closing mark if there is one; an unterminated part simply
                    // runs to the end of the line.
                    p += p < line.size();
                } else if (line[p] == '{') {
                    for (++p; space(p); ++p) {
                    }
                    while (p < line.size() && line[p] != '}') {
                        // Blanks right after '{' were skipped above, and each later run becomes
                        // one space, even just before '}'. So "{ 1   0 0}" gives "1 0 0", but "{1
                        // 0 0 }" keeps a space at its end.
                        if (space(p)) {
                            while (space(p))
                                ++p;
                            put(' ');
                        } else {
                            put(line[p++]);
                        }
                    }
                    p += p < line.size();
                } else {
                    put(line[p++]);
                }
            }
            // The name is sought in the token after its cut, so an '=' beyond 255 characters does
            // not count. The first token is the command itself and never has a name; "=x" gets an
            // empty one.
            const size_t equals = token.find('=');
            command.names.push_back(command.tokens.empty() || equals == std::string::npos
                                        ? ""
                                        : token.substr(0, std::min<size_t>(equals, 31)));
            command.tokens.push_back(token);
        }
        // A line without tokens leaves no command, though it has already been counted in
        // `next_line`.
        if (!command.tokens.empty())
            commands.push_back(command);
    }
    return commands;
}

// The script's commands, a fatal report expected where `plain` has one.
std::vector<command_s> read_by_script(const std::string& text, const std::vector<command_s>& plain)
{
    memory_script_c s(text);
    std::vector<command_s> commands;
    for (const command_s& expected : plain) {
        command_s command;
        if (!expected.fatal.empty()) {
            // The expected list says which read should fail, so only that one is wrapped to catch
            // the report. Only its message is compared, along with the line.
            command.fatal = catch_fatal([&] { s->read_command(); }).message;
        } else if (s->read_command()) {
            command.tokens = tokens_of(*s);
            for (unsigned i = 0; i < s->token_count; ++i)
                command.names.emplace_back(s->names[i]);
        }
        // Taken after the read in every case, so the line number is compared for a fatal report as
        // well.
        command.line = s->line;
        commands.push_back(command);
    }
    // One read more than expected must find the end, or surplus commands would go unnoticed. After
    // a fatal report the reader is not used again.
    if (plain.empty() || plain.back().fatal.empty()) {
        EXPECT_EQ(s->read_command(), nullptr);
    }
    return commands;
}

}  // namespace

TEST(script_reader, splits_lines_into_tokens)
{
    struct {
        std::string text;
        lines_t expected;
    } cases[] = {
        {"; only comments\n\n   \n// and more\r\n", {}},
        {"AddObject  Renderer   GL_RENDERER WIDTH=640", {{"AddObject", "Renderer", "GL_RENDERER", "WIDTH=640"}}},
        {"a\tb\r\nc", {{"a", "b"}, {"c"}}},
        {"TEXT=\"a; b\"", {{"TEXT=a"}}},
        {"X FILE=data/x // note", {{"X", "FILE=data/x", "//", "note"}}},
        {"X FILE=x // note", {{"X", "FILE=x"}}},
        {"X a/b//c", {{"X", "a/b//c"}}},
        {"X /y", {{"X", "/y"}}},
        {"first \\  \t\r\nsecond", {{"first", "second"}}},
        {"a\\b c", {{"a\\b", "c"}}},
        {"a \\  ", {{"a", "\\"}}},
        {"C COLOR={1 0.5 0}", {{"C", "COLOR=1 0.5 0"}}},
        {"C {1 0 0 } { 1   0 0}", {{"C", "1 0 0 ", "1 0 0"}}},
        {"C \"a b\"c {x \"y {z} w", {{"C", "a bc", "x \"y {z", "w"}}},
        {"C \"unterminated {x y", {{"C", "unterminated {x y"}}},
        {"C {open \"ended", {{"C", "open \"ended"}}},
        {"C \"in {brace} quote\"", {{"C", "in {brace} quote"}}},
        // Lines and runs longer than sixteen bytes, with the marks that end them at each place.
        {"Renderer.Intro.AddEvent Play PLAY_SOMETHING_LONGER_THAN=16\"x\"{y}",
         {{"Renderer.Intro.AddEvent", "Play", "PLAY_SOMETHING_LONGER_THAN=16xy"}}},
        {"LongCommandName\x01With\x7f\x1f"
         "Controls\x02Inside tail",
         {{"LongCommandName\x01With\x7f\x1f"
           "Controls\x02Inside",
           "tail"}}},
        {"X a_path/with_a_slash_first FOLLOWS // not a comment; but this is",
         {{"X", "a_path/with_a_slash_first", "FOLLOWS", "//", "not", "a", "comment"}}},
        {"Xxxxxxxxxxxxxxxxxxxxxxxxx/;comment", {{"Xxxxxxxxxxxxxxxxxxxxxxxxx/"}}},
        {"Xxxxxxxxxxxxxxxxxxxxxxxxx/", {{"Xxxxxxxxxxxxxxxxxxxxxxxxx/"}}},
        {"Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx // note", {{"Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}},
        {std::string("Xxxxxxxxxxxxxxxxxxxxxxxxxx") + '\0' + "yyyyyyyyyyyyyyyyy\nNext",
         {{"Xxxxxxxxxxxxxxxxxxxxxxxxxx"}, {"Next"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_all(c.text), c.expected) << "script: " << c.text;
}

// Named tokens do not take up positions: in the second script SIZE=2 stands between "first" and
// "second", yet "second" is position 2. A value starts after the first '=', so NAME=a=b gives
// "a=b".
TEST(script_reader, counts_positional_and_named_tokens)
{
    memory_script_c s("AddObject  Renderer   GL_RENDERER WIDTH=640 =orphan NAME=a=b");
    ASSERT_STREQ(s->read_command(), "AddObject");
    EXPECT_EQ(s->token_count, 6u);
    EXPECT_EQ(s->positional_count, 3u);
    EXPECT_STREQ(s->find(1), "Renderer");
    EXPECT_STREQ(s->find(2), "GL_RENDERER");
    EXPECT_EQ(s->find(3), nullptr);
    EXPECT_EQ(s->get_int("WIDTH", "W", 0), 640);
    EXPECT_STREQ(s->find("name"), "a=b");
    // A token that begins with '=' has no usable name and is no positional word either.
    EXPECT_EQ(s->find(""), nullptr);

    // The command's name holds position 0 even with an '=' in it, so the words after it keep theirs.
    memory_script_c odd("A=B first SIZE=2 second");
    ASSERT_STREQ(odd->read_command(), "A=B");
    EXPECT_EQ(odd->positional_count, 3u);
    EXPECT_STREQ(odd->find(0), "A=B");
    EXPECT_STREQ(odd->find(1), "first");
    EXPECT_STREQ(odd->find(2), "second");
    EXPECT_EQ(odd->find("A"), nullptr);
    EXPECT_EQ(odd->get_int("SIZE", 7), 2);
}

// The order in the script decides, not the order of the names in the call: with W=1 before WIDTH=2
// the result is 1, although WIDTH is asked for first.
TEST(script_reader, named_lookups_ignore_case_and_the_first_spelling_wins)
{
    struct {
        const char* text;
        int expected;
    } cases[] = {
        {"X W=640", 640},     {"X width=640", 640},     {"X W=1 WIDTH=2", 1},
        {"X WIDTH=2 W=1", 2}, {"X WIDTH=3 WIDTH=4", 3}, {"X", 0},
    };
    for (const auto& c : cases) {
        memory_script_c s(c.text);
        s->read_command();
        EXPECT_EQ(s->get_int("WIDTH", "W", 0), c.expected) << c.text;
    }
}

// Conversion takes the longest usable beginning and gives 0 if there is none. An integer stops at
// '.' or 'e', so "1e3" is 1 as an integer but 1000 as a float. 4294967297 is 2^32 + 1 and wraps to
// 1.
TEST(script_reader, converts_numbers_leniently)
{
    struct {
        const char* text;
        int32_t as_int;
        float as_float;
    } cases[] = {
        {"12abc", 12, 12.0f},
        {"-7", -7, -7.0f},
        {"0x10", 0, 0.0f},
        {"1e3", 1, 1000.0f},
        {"+5", 5, 5.0f},
        {"abc", 0, 0.0f},
        {" \v 42", 42, 42.0f},
        {".5", 0, 0.5f},
        {"1e", 1, 1.0f},
        {"4294967297", 1, 4294967297.0f},
        {"-1e400", -1, -INFINITY},
        {"1e-400", 1, 0.0f},
        {"inf", 0, 0.0f},
        {"2.5e+2x", 2, 250.0f},
        // Beyond single precision but within double: the infinity of the sign.
        {"1e39", 1, INFINITY},
        {"-3.5e38", -3, -INFINITY},
        {"3.4028234e38", 3, 3.4028234e38f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_to_int(c.text), c.as_int) << c.text;
        EXPECT_EQ(text_to_float(c.text), c.as_float) << c.text;
    }
}

// The two forms treat a short value differently. With a default passed by value, C={1 0.5} gets
// blue 0, not the default's 7; filling an existing colour leaves its 7 in place. The default
// applies as a whole, when the name is missing.
TEST(script_reader, vectors_keep_what_the_text_does_not_give)
{
    memory_script_c s("X C={1 0.5} V=\"1 2 3 4\" P=\"9 x 7\"");
    s->read_command();
    const color_c with_default = s->get_color("C", color_c{7, 7, 7});
    EXPECT_EQ(with_default.r, 1.0f);
    EXPECT_EQ(with_default.g, 0.5f);
    EXPECT_EQ(with_default.b, 0.0f);

    color_c required{7, 7, 7};
    s->get_color("C", &required);
    EXPECT_EQ(required.b, 7.0f);

    vec3_c point{5, 5, 5};
    s->get_vec3("P", &point);
    EXPECT_EQ(point.x, 9.0f);
    EXPECT_EQ(point.y, 5.0f);

    const vec4_t v = s->get_vec4("V", vec4_t{});
    EXPECT_EQ(v, (vec4_t{1, 2, 3, 4}));
    memory_script_c huge("X C={1e39 -1e39 0}");
    huge->read_command();
    const color_c beyond = huge->get_color("C", color_c{});
    EXPECT_EQ(beyond.r, INFINITY);
    EXPECT_EQ(beyond.g, -INFINITY);
    EXPECT_EQ(s->get_vec3("MISSING", nullptr, vec3_c{1, 2, 3}).z, 3.0f);
}

TEST(script_reader, missing_required_parameters_are_fatal)
{
    memory_script_c s("WaitFor NAME=1");
    s->read_command();
    // NAME=1 is no positional word, so position 1 is absent. A missing position is reported under
    // the command's name, a missing named parameter under the first spelling asked for.
    EXPECT_FATAL(s->get_float(1), "SCRIPT", "WaitFor", "Invalid number of parameters!");
    EXPECT_FATAL(s->get_string("TIME", "T"), "SCRIPT", "TIME", "Parameter not found!");
    EXPECT_FATAL(s->get_color("COLOR", nullptr), "SCRIPT", "COLOR", "Parameter not found!");
    EXPECT_STREQ(s->get_string(1, "fallback"), "fallback");
}

TEST(script_reader, thirty_two_tokens_fit_and_a_thirty_third_is_fatal)
{
    std::string line = "C";
    for (int i = 1; i < 32; ++i)
        line += " t" + std::to_string(i);
    EXPECT_EQ(read_all(line).at(0).size(), 32u);
    memory_script_c s(line + " extra\n");
    EXPECT_FATAL(s->read_command(), "SCRIPT", "test.dem", "Out of parameter buffer!");
}

TEST(script_reader, long_lines_tokens_and_names_are_cut)
{
    // A line is cut to 2048 characters before comments are removed.
    const std::string filler(2040, 'f');
    // The filler and the space take 2041 characters, leaving room for seven of the eight letters.
    EXPECT_EQ(read_all(filler + " abcdefgh;x\nnext").at(0).at(1), "abcdefg");

    const lines_t long_token = read_all("X " + std::string(300, 'a') + " after");
    EXPECT_EQ(long_token.at(0).at(1), std::string(255, 'a'));
    EXPECT_EQ(long_token.at(0).at(2), "after");

    memory_script_c s("X " + std::string(40, 'N') + "=1");
    s->read_command();
    EXPECT_EQ(std::string(s->names[1]), std::string(31, 'N'));
    // The stored name has only 31 letters, and the lookup compares against the full 40, so it
    // finds nothing.
    EXPECT_EQ(s->find(std::string(40, 'N').c_str()), nullptr);

    // Only an '=' the cut token keeps makes it named; the first one kept is the name's end.
    memory_script_c late("X " + std::string(260, 'a') + "=1 " + std::string(20, 'b') + "=c=d");
    late->read_command();
    EXPECT_FALSE(late->is_named(1));
    EXPECT_TRUE(late->is_named(2));
    EXPECT_STREQ(late->find(std::string(20, 'b').c_str()), "c=d");
}

TEST(script_reader, header_respects_letter_case)
{
    EXPECT_TRUE(memory_script_c("DEMO extra words\nWaitFor 1")->read_header("DEMO"));
    EXPECT_FALSE(memory_script_c("demo")->read_header("DEMO"));
    EXPECT_FALSE(memory_script_c("; nothing")->read_header("DEMO"));
}

TEST(script_reader, reads_a_loaded_file_without_owning_it)
{
    scratch_dir_c scratch;
    scratch.write("a.scn", "SCENE\nCamera A");
    const working_dir_c here(scratch.path());
    const ifsfile_c loaded("a.scn");
    // `loaded` is declared before the script that reads from it, and so outlives it.
    script_c s(loaded);
    EXPECT_TRUE(s.read_header("SCENE"));
    EXPECT_STREQ(s.read_command(), "Camera");
    EXPECT_EQ(s.read_command(), nullptr);
    EXPECT_FATAL(script_c("missing.dem"), "FSHELL", "missing.dem", "File does not exist!");
}

TEST(script_reader, counts_the_line_each_command_begins_on)
{
    memory_script_c s("DEMO\n; comment\n\nA 1 \\\n  2 \\\n  3\r\nB // note\n\n  C");
    std::vector<std::pair<std::string, unsigned>> seen;
    while (const char* word = s->read_command())
        seen.emplace_back(word, s->line);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, unsigned>>{{"DEMO", 1}, {"A", 4}, {"B", 7}, {"C", 9}}));
    EXPECT_TRUE(s->finished());
}

// A token counts as read only through a lookup by name: get_float(1) marks "1.5x" malformed but
// not read. COLOUR stays unread since only COLOR and C were asked for. Too few components, as in
// V={1 2}, are not malformed, but an empty E= is, and so is I=1.5 read as an integer.
TEST(script_reader, remembers_which_names_were_asked_for_and_which_numbers_were_malformed)
{
    memory_script_c s("X 1.5x W=640 COLOUR=1 C={1 x 1} V={1 2} F=2.5e+2x I=1.5 E= Z=3 N=-.5e1");
    s->read_command();
    s->get_int("WIDTH", "W", 0);
    s->get_color("COLOR", "C", color_c{});
    s->get_vec3("V", vec3_c{});
    s->get_float("F", 0.0f);
    s->get_int("I", 0);
    s->get_float("E", 0.0f);
    s->get_float("N", 0.0f);
    s->get_float(1);
    s->find("Z");
    // Token by token: was it asked for by name, and did the number reader pass over some of it?
    const std::vector<std::pair<bool, bool>> expected = {{false, false}, {false, true}, {true, false}, {false, false},
                                                         {true, true},   {true, false}, {true, true},  {true, true},
                                                         {true, true},   {true, false}, {true, false}};
    ASSERT_EQ(s->token_count, expected.size());
    for (unsigned i = 0; i < s->token_count; ++i)
        EXPECT_EQ(std::make_pair(s->was_read(i), s->is_malformed(i)), expected[i]) << s->params[i];
    // The next command starts afresh.
    s->tokenize("Y W=1");
    EXPECT_FALSE(s->was_read(1));
}

TEST(script_reader, tokens_at_every_place_around_the_edges_of_64_byte_words)
{
    // Each piece slid across the first two word edges of a line, one line for each place, the last
    // ending with the file.
    const std::string pieces[] = {
        "N=v",       "\"q q\"",    "{1  2 }",  "a=b=c",        "=x",           std::string(70, 'L') + "=1",
        "t;comment", "t//comment", "t/x // y", "\"open quote", "{ open brace",
    };
    for (const std::string& piece : pieces) {
        std::string text;
        // The piece starts at byte 3 + pad of its line, so it moves from byte 3 to byte 142, past
        // the edges at 64 and 128.
        for (size_t pad = 0; pad < 140; ++pad)
            text += "C " + std::string(pad, 'p') + " " + piece + " z\n";
        // Here the piece is glued to the filler and starts at byte 62, with no line feed after it,
        // so the text ends at or just beyond the first edge.
        text += "C " + std::string(60, 'p') + piece;
        const std::vector<command_s> plain = read_plainly(text);
        ASSERT_EQ(read_by_script(text, plain), plain) << "piece: " << piece;
    }
}

TEST(script_reader, lines_at_every_place_around_the_edge_of_the_window_the_file_is_read_through)
{
    // The file is copied a window of about 2 KB at a time; a first line of each length from below a
    // window to past it puts every byte of the lines after it at each place around the window's edge.
    std::string after;
    // The lone backslash, E and F join into one command that begins on the backslash's line, so
    // both joins and line counts cross the edge. The closing last=1 has no line feed and, being a
    // command word, no name.
    for (int i = 0; i < 3; ++i)
        after += "C N=v \"q q\" {1  2 } t;c\nD a/b // y\n\\\nE \\ \n F\n\n   x=" + std::to_string(i) + "\n";
    for (size_t first = 1980; first < 2200; ++first) {
        const std::string text = "A " + std::string(first, 'p') + "\n" + after + "last=1";
        const std::vector<command_s> plain = read_plainly(text);
        ASSERT_EQ(read_by_script(text, plain), plain) << "first line of " << first + 2 << " bytes";
    }
}

TEST(script_reader, reads_random_hostile_scripts_as_its_rules_say)
{
    // Pieces that meet every rule: marks, quotes, braces, joins, NUL and control bytes, and runs
    // long enough to cross sixteen-byte blocks, the token's cut and the line's cut.
    const std::string pieces[] = {
        "Add",
        "X=1",
        "Renderer.Intro.AddEvent",
        "a/b",
        "/",
        "//",
        ";",
        "\"",
        "{",
        "}",
        "=",
        " ",
        "  ",
        "\t",
        "\r",
        "\n",
        "\r\n",
        "\\",
        "\\ \n",
        "\\\r\n",
        std::string(1, '\0'),
        "\x01",
        "\x7f",
        "\xff",
        std::string(15, 'q'),
        std::string(17, 'r') + "=",
        std::string(300, 'a'),
        std::string(2040, 'f'),
        std::string(1000, ' '),
    };
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // reported round can be run again.
    std::mt19937 random(34);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        // Between 1 and 40 pieces: enough for some texts to pass the limits on tokens and line
        // length, while others stay small.
        const size_t count = 1 + random() % 40;
        for (size_t i = 0; i < count; ++i)
            text += pieces[pick(random)];
        const std::vector<command_s> plain = read_plainly(text);
        ASSERT_EQ(read_by_script(text, plain), plain) << "round " << round;
    }
}
