/*
 * Checks how reports are formatted, where they go and how a fatal one ends the process. A warning
 * is sent to a string, a stream or a window and the program goes on; a fatal report is remembered,
 * and tests either catch it and inspect its text or let a child process exit with 255. The outputs
 * and the new-handler are global, so what a test changes has to be put back.
 */
#include "core/error.h"
#include "core/printable.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct box_s {
    bool is_error;
    std::string caption;
    std::string body;
};

// Keeps each box it is given, even when `can_show` is false; returning false then makes the report
// go to standard error instead.
class recording_window_c : public report_window_i {
public:
    bool show_box(bool is_error, const char* caption, const char* body) override
    {
        boxes.push_back({is_error, caption, body});
        return can_show;
    }
    std::vector<box_s> boxes;
    bool can_show = true;
};

// Puts the outputs back to the defaults whatever a test did.
class error_output_test : public ::testing::Test {
protected:
    // Runs after a failed assertion too; otherwise later reports would go to a window or buffer
    // that no longer exists.
    void TearDown() override
    {
        set_warning_output(nullptr, stderr, nullptr);
        set_error_output(nullptr, stderr, nullptr);
    }
};

std::string read_stream(std::FILE* stream)
{
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

}  // namespace

TEST(report_line, formats_each_combination_of_module_and_object)
{
    struct {
        bool is_error;
        const char* module;
        const char* object;
        const char* expected;
    } cases[] = {
        {true, "M", "O", "*** M Error [O]: T\n"}, {true, "M", nullptr, "*** M Error: T\n"},
        {true, "", "O", "*** Error [O]: T\n"},    {true, nullptr, nullptr, "*** Error: T\n"},
        {false, "M", "", "*** M Warning: T\n"},   {false, nullptr, "O", "*** Warning [O]: T\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_report_line(c.is_error, c.module, c.object, "T"), c.expected);
}

// A name read from a file reaches a terminal or a box with its control characters as \xHH, never raw.
TEST(report_line, control_characters_in_names_print_as_hex)
{
    EXPECT_EQ(format_report_line(true, "Z3N", "\x1b[2J\a.lwo", "Unknown \x7f!"),
              "*** Z3N Error [\\x1b[2J\\x07.lwo]: Unknown \\x7f!\n");
    // Tab and newline are escaped in a name, while the two bytes of a UTF-8 letter pass through
    // unchanged.
    EXPECT_EQ(printable("tab\tnew\nline \xc3\xa9"), "tab\\x09new\\x0aline \xc3\xa9");

    // A dump keeps its own line breaks.
    std::ostringstream target;
    {
        printable_stream_c out(target);
        out << "MESH \""
            << "\x1b]0;x\a"
            << "\"\nPoints: " << 8 << '\n';
    }
    EXPECT_EQ(target.str(), "MESH \"\\x1b]0;x\\x07\"\nPoints: 8\n");

    recording_window_c window;
    set_warning_output(nullptr, nullptr, &window);
    warning("Z3N", "bell\a", "Scene has no camera!");
    // This test has no fixture to reset the output, so it does so itself, before the assertion
    // that could return early and leave a pointer to `window` behind.
    set_warning_output(nullptr, stderr, nullptr);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].body, "[bell\\x07]\n\nScene has no camera!");
}

TEST_F(error_output_test, one_buffer_for_both_severities_keeps_reports_in_order)
{
    // Making the string an output empties it: the old text is missing from the expected result
    // below.
    std::string buffer = "left over";
    set_warning_output(&buffer, nullptr, nullptr);
    set_error_output(&buffer, nullptr, nullptr);
    warning("A", "first!");
    catch_fatal([] { fatal("B", "x", "second!"); });
    warning("third!");
    // The fatal report reaches the outputs only as the process ends; its text is remembered meanwhile.
    EXPECT_EQ(buffer, "*** A Warning: first!\n*** Warning: third!\n");
}

TEST_F(error_output_test, stream_errors_get_a_blank_line_before_them)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    set_warning_output(nullptr, stream, nullptr);
    warning("M", "O", "T");
    // The stream is detached before it is read and closed, so no later warning is written to a
    // closed file.
    set_warning_output(nullptr, nullptr, nullptr);
    EXPECT_EQ(read_stream(stream), "*** M Warning [O]: T\n");
    std::fclose(stream);
}

TEST_F(error_output_test, warnings_show_a_box_and_continue)
{
    recording_window_c window;
    set_warning_output(nullptr, nullptr, &window);
    warning("Kesto Demo", "Cannot write to registry!");
    error_c with_object("SCRIPT", "AddObject");
    with_object.warning("Invalid number of parameters!");
    warning(nullptr);  // a report without a message is nothing

    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_FALSE(window.boxes[0].is_error);
    EXPECT_EQ(window.boxes[0].caption, "Kesto Demo Warning");
    // Without an object the body is the message alone; with one, the object in brackets and a
    // blank line come first.
    EXPECT_EQ(window.boxes[0].body, "Cannot write to registry!");
    EXPECT_EQ(window.boxes[1].caption, "SCRIPT Warning");
    EXPECT_EQ(window.boxes[1].body, "[AddObject]\n\nInvalid number of parameters!");
}

TEST_F(error_output_test, a_box_that_cannot_be_shown_goes_to_standard_error)
{
    recording_window_c window;
    window.can_show = false;
    set_warning_output(nullptr, nullptr, &window);
    testing::internal::CaptureStderr();
    warning("M", "O", "T");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "*** M Warning [O]: T\n");
}

TEST(fatal_report, remembers_the_last_report_cut_to_its_buffers)
{
    const std::string long_object(300, 'o');
    const std::string long_module(40, 'm');
    const std::string long_message(300, 't');
    catch_fatal([] { fatal("FIRST", "first!"); });
    const fatal_report_s report =
        catch_fatal([&] { fatal(long_module.c_str(), long_object.c_str(), long_message.c_str()); });
    // The limits are 31, 259 and 255 characters, and longer text is cut to them rather than
    // refused. Nothing of the first report remains.
    EXPECT_EQ(report.module, std::string(31, 'm'));
    EXPECT_EQ(report.object, std::string(259, 'o'));
    EXPECT_EQ(report.message, std::string(255, 't'));
    // Once catch_fatal has returned a report, none is left to take.
    EXPECT_TRUE(take_fatal_report().message.empty());
}

TEST(fatal_report, objects_report_with_their_module_and_name)
{
    const error_c reporter("QAR", "kesto-demo.qar");
    EXPECT_FATAL(reporter.fatal("Invalid archive!"), "QAR", "kesto-demo.qar", "Invalid archive!");
    // The two-argument form names another object for this one report and keeps the module.
    EXPECT_FATAL(reporter.fatal("member", "Unable to inflate!"), "QAR", "member", "Unable to inflate!");
    EXPECT_FATAL(fatal("Plain!"), "", "", "Plain!");
}

TEST(fatal_report, player_handler_exits_with_255_without_a_fatal_window)
{
    // The exit happens in a child process. The leading newline in the pattern is the blank line
    // written before an error on a stream.
    EXPECT_EXIT(fatal("SCRIPT", "AddObject", "Invalid number of parameters!"), testing::ExitedWithCode(255),
                "\n\\*\\*\\* SCRIPT Error \\[AddObject\\]: Invalid number of parameters!\n");
}

TEST(fatal_report, player_handler_tears_the_window_down_and_exits_with_255)
{
    struct window_c : fatal_window_i {
        void destroy_and_drain() override
        {
            // By now the window is no longer the fatal window: a report during teardown exits at once.
            if (set_fatal_window(nullptr) != nullptr)
                std::exit(7);
        }
    };
    // An exit code of 7 would show that the window was still registered during its teardown. The
    // window is set within the child process, so the test's own process is left without a fatal
    // window.
    EXPECT_EXIT(
        {
            static window_c window;
            set_fatal_window(&window);
            fatal("DEMO", "x.dem", "Unknown command!");
        },
        testing::ExitedWithCode(255), "\\*\\*\\* DEMO Error \\[x.dem\\]: Unknown command!");
}

// A report without a message (a library's text for an error it does not know is none) still fails
// the process and says so.
TEST(fatal_report, one_without_a_message_is_shown_all_the_same)
{
    EXPECT_EQ(catch_fatal([] { fatal("Z3N_GL", "OpenGL", nullptr); }).message, "Unknown error!");
    EXPECT_EQ(catch_fatal([] { fatal(""); }).message, "Unknown error!");
    EXPECT_EXIT(fatal("Z3N_GL", "OpenGL", nullptr), testing::ExitedWithCode(255),
                "\n\\*\\*\\* Z3N_GL Error \\[OpenGL\\]: Unknown error!\n");
}

TEST(out_of_memory, a_context_names_failed_allocations_and_restores_the_handler)
{
    const std::new_handler before = std::get_new_handler();
    {
        const error_c application("Kesto Demo", error_oom_context);
        EXPECT_NE(std::get_new_handler(), before);
        {
            const error_c demo("DEMO", "kesto-demo.dem", error_oom_context);
            // Contexts form a chain, newest first: each keeps the one before it so that its end
            // can restore it. They must therefore end in reverse order of creation, as nested
            // scopes make them do.
            EXPECT_EQ(demo.previous_oom, &application);
            // The handler is called directly, which gives the report of a failed allocation
            // without using up memory.
            EXPECT_FATAL(std::get_new_handler()(), "DEMO", "kesto-demo.dem", "Out of memory!");
        }
        EXPECT_FATAL(std::get_new_handler()(), "Kesto Demo", "", "Out of memory!");
    }
    EXPECT_EQ(std::get_new_handler(), before);
}
