// What every program says about itself (--help, --version, bad usage) and what its manual page says:
// the page names every option the help lists, and the script languages' page every command and type
// word the readers accept.
#include "demo/demo_commands.h"
#include "stage/audio_env.h"
#include "stage/demo_object_types.h"
#include "stage/scene_processes.h"
#include "stage/scene_script.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// One program under test, by the name of its binary, which is also the name of its manual page.
struct program_s {
    const char* name;
    const char* bad_usage;  // arguments the program refuses as bad usage
};

// The test runs each of these with --help, with --version and with its bad arguments.
const program_s programs[] = {
    {"kesto-demo", "--size 0x480"},     {"qar", "pack"},
    {"kesto-capture", "--fps"},         {"kesto-inspect", "no-such-command"},
    {"kesto-convert", "one-file-only"}, {"kesto-preview", "--no-such-option a b"},
};

struct answer_s {
    int status;
    std::string out;
    std::string err;
};

// Runs a built program through the shell. run_command captures standard output only, so standard
// error goes to a scratch file, read back before the directory is removed on return. The arguments
// are pasted in unquoted, so "--size 0x480" arrives as two words. With /dev/null as input, a
// program that reads it meets the end at once instead of waiting.
answer_s run(const std::string& program, const std::string& args)
{
    scratch_dir_c scratch;
    const std::string err = (scratch.path() / "stderr").string();
    const command_result_s result =
        run_command(std::string(KESTO_BINARY_DIR) + "/" + program + " " + args + " 2>" + err + " </dev/null");
    return {result.status, result.output, read_whole_file(err)};
}

// A page that cannot be read comes back empty, which is why the callers assert that it is not.
std::string manual_page(const std::string& page)
{
    return read_whole_file(std::string(KESTO_BINARY_DIR) + "/man/" + page);
}

// scdoc writes bold text between \fB and \fR.
bool names_in_bold(const std::string& page, const std::string& word)
{
    // The closing mark is part of the search, so a bold "lights" does not count for "light".
    return page.find("\\fB" + word + "\\fR") != std::string::npos;
}

}  // namespace

TEST(command_line, every_program_answers_help_version_and_bad_usage_and_its_page_names_its_options)
{
    for (const program_s& program : programs) {
        SCOPED_TRACE(program.name);
        const answer_s help = run(program.name, "--help");
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_NE(help.out.find(std::string(program.name) + " "), std::string::npos) << help.out;

        const answer_s version = run(program.name, "--version");
        EXPECT_EQ(version.status, 0);
        // The part in brackets is optional; where present it holds at least 12 hex digits, as in
        // "(git 0123456789ab-modified)".
        EXPECT_TRUE(std::regex_match(version.out, std::regex(std::string(program.name) + " " + KESTO_VERSION_TEXT +
                                                             "( \\(git [0-9a-f]{12,}(-modified)?\\))?\n")))
            << version.out;

        // The usage that bad usage prints is the help's usage, on standard error.
        const answer_s bad = run(program.name, program.bad_usage);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.out, "");
        const std::string usage_line = help.out.substr(0, help.out.find('\n'));
        EXPECT_NE(bad.err.find(usage_line), std::string::npos) << bad.err;

        const std::string page = manual_page(std::string(program.name) + ".1");
        ASSERT_FALSE(page.empty());
        // Matches stop at the first character that is neither a small letter nor a hyphen, so
        // "--size=WxH" gives "--size". An option the help mentions twice is simply looked up
        // twice.
        const std::regex option("--[a-z][a-z-]*");
        for (std::sregex_iterator it(help.out.begin(), help.out.end(), option), end; it != end; ++it)
            EXPECT_TRUE(names_in_bold(page, it->str())) << it->str() << " is missing from the manual page";
    }
}

TEST(command_line, the_script_page_names_every_command_and_type_the_readers_accept)
{
    const std::string page = manual_page("kesto-demo-script.5");
    ASSERT_FALSE(page.empty());
    std::vector<const char*> words = demo_command_words();
    for (const object_type_s& type : demo_object_types())
        words.push_back(type.word);
    for (const auto& more :
         {demo_child_type_words(), scene_script_words(), audio_env_c::command_words(), process_kind_words()})
        words.insert(words.end(), more.begin(), more.end());
    // Guards against word lists that come back nearly empty, with which the loop below would pass
    // without checking much.
    ASSERT_GT(words.size(), 60u);
    for (const char* word : words)
        EXPECT_TRUE(names_in_bold(page, word)) << word << " is missing from the manual page";
}
