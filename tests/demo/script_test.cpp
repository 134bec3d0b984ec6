#include "demo/script.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// A script over bytes in memory, read the way the file layer would serve them.
class memory_script_c {
public:
    explicit memory_script_c(const std::string& text) : file(scratch.write("test.dem", text))
    {
        const working_dir_c here(scratch.path());
        script = std::make_unique<script_c>("test.dem");
    }
    script_c& operator*() { return *script; }
    script_c* operator->() { return script.get(); }

private:
    scratch_dir_c scratch;
    std::filesystem::path file;
    std::unique_ptr<script_c> script;
};

std::vector<std::string> tokens_of(const script_c& s)
{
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
    while (s->read_command())
        lines.push_back(tokens_of(*s));
    return lines;
}

using lines_t = std::vector<std::vector<std::string>>;

} // namespace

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
        {"Renderer.Intro.AddEvent Play PLAY_SOMETHING_LONGER_THAN=16\"x\"{y}", {{"Renderer.Intro.AddEvent", "Play", "PLAY_SOMETHING_LONGER_THAN=16xy"}}},
        {"LongCommandName\x01With\x7f\x1f" "Controls\x02Inside tail", {{"LongCommandName\x01With\x7f\x1f" "Controls\x02Inside", "tail"}}},
        {"X a_path/with_a_slash_first FOLLOWS // not a comment; but this is", {{"X", "a_path/with_a_slash_first", "FOLLOWS", "//", "not", "a", "comment"}}},
        {"Xxxxxxxxxxxxxxxxxxxxxxxxx/;comment", {{"Xxxxxxxxxxxxxxxxxxxxxxxxx/"}}},
        {"Xxxxxxxxxxxxxxxxxxxxxxxxx/", {{"Xxxxxxxxxxxxxxxxxxxxxxxxx/"}}},
        {"Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx // note", {{"Xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}},
        {std::string("Xxxxxxxxxxxxxxxxxxxxxxxxxx") + '\0' + "yyyyyyyyyyyyyyyyy\nNext", {{"Xxxxxxxxxxxxxxxxxxxxxxxxxx"}, {"Next"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_all(c.text), c.expected) << "script: " << c.text;
}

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

TEST(script_reader, named_lookups_ignore_case_and_the_first_spelling_wins)
{
    struct {
        const char* text;
        int expected;
    } cases[] = {
        {"X W=640", 640},
        {"X width=640", 640},
        {"X W=1 WIDTH=2", 1},
        {"X WIDTH=2 W=1", 2},
        {"X WIDTH=3 WIDTH=4", 3},
        {"X", 0},
    };
    for (const auto& c : cases) {
        memory_script_c s(c.text);
        s->read_command();
        EXPECT_EQ(s->get_int("WIDTH", "W", 0), c.expected) << c.text;
    }
}

TEST(script_reader, converts_numbers_leniently)
{
    struct {
        const char* text;
        int32_t as_int;
        float as_float;
    } cases[] = {
        {"12abc", 12, 12.0f},       {"-7", -7, -7.0f},          {"0x10", 0, 0.0f},
        {"1e3", 1, 1000.0f},        {"+5", 5, 5.0f},            {"abc", 0, 0.0f},
        {" \v 42", 42, 42.0f},      {".5", 0, 0.5f},            {"1e", 1, 1.0f},
        {"4294967297", 1, 4294967297.0f}, {"-1e400", -1, -INFINITY}, {"1e-400", 1, 0.0f},
        {"inf", 0, 0.0f},           {"2.5e+2x", 2, 250.0f},
        // Beyond single precision but within double: the infinity of the sign.
        {"1e39", 1, INFINITY},      {"-3.5e38", -3, -INFINITY}, {"3.4028234e38", 3, 3.4028234e38f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_to_int(c.text), c.as_int) << c.text;
        EXPECT_EQ(text_to_float(c.text), c.as_float) << c.text;
    }
}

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
    EXPECT_EQ(read_all(filler + " abcdefgh;x\nnext").at(0).at(1), "abcdefg");

    const lines_t long_token = read_all("X " + std::string(300, 'a') + " after");
    EXPECT_EQ(long_token.at(0).at(1), std::string(255, 'a'));
    EXPECT_EQ(long_token.at(0).at(2), "after");

    memory_script_c s("X " + std::string(40, 'N') + "=1");
    s->read_command();
    EXPECT_EQ(std::string(s->names[1]), std::string(31, 'N'));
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
    const std::vector<std::pair<bool, bool>> expected = {
        {false, false}, {false, true}, {true, false}, {false, false}, {true, true}, {true, false},
        {true, true},   {true, true},  {true, true},  {true, false},  {true, false}};
    ASSERT_EQ(s->token_count, expected.size());
    for (unsigned i = 0; i < s->token_count; ++i)
        EXPECT_EQ(std::make_pair(s->was_read(i), s->is_malformed(i)), expected[i]) << s->params[i];
    // The next command starts afresh.
    s->tokenize("Y W=1");
    EXPECT_FALSE(s->was_read(1));
}
