/*
 * Checks how the current directory, the file classes and the replaceable disk access work
 * together. A name loaded through ifsfile_c is joined to the current directory, turned to
 * backslashes and handed to whichever access is current. Failures are checked by module, file name
 * and message. The directory and the access outlive a single test, so each test must leave both as
 * it found them. Tests that touch the disk make a scratch directory the working directory before
 * they open relative names.
 */
#include "fshell/fsfile.h"
#include "fshell/illaccess.h"
#include "fshell/llfile.h"
#include "fshell/push_dir.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// Every test starts and ends with an empty current directory and the disk access.
class file_layer_test : public ::testing::Test {
protected:
    void SetUp() override { set_dir(""); }
    void TearDown() override { set_dir(""); }
    scratch_dir_c scratch;
};

}  // namespace

TEST(current_dir, set_dir_keeps_one_trailing_separator)
{
    // Slashes become backslashes and a missing final separator is added, but the empty directory
    // stays empty instead of turning into the root. Runs of 130 and 500 letters must come back
    // whole.
    struct {
        std::string given;
        std::string expected;
    } cases[] = {
        {"data", "data\\"},
        {"data\\", "data\\"},
        {"", ""},
        {"data/scenes", "data\\scenes\\"},
        {std::string(130, 'a'), std::string(130, 'a') + "\\"},
        {std::string(500, 'a') + "/", std::string(500, 'a') + "\\"},
    };
    for (const auto& c : cases) {
        set_dir(c.given.c_str());
        EXPECT_EQ(current_dir(), c.expected) << "given " << c.given;
    }
    // No fixture cleans up here, and the last case would leave a 501-character directory to the
    // tests that follow.
    set_dir("");
}

TEST(current_dir, push_dir_nests_like_scopes)
{
    set_dir("outer\\");
    {
        // A name without a directory part leaves the current directory alone.
        const push_dir_c plain("scene.scn");
        EXPECT_STREQ(current_dir(), "outer\\");
        const push_dir_c first("a\\b\\scene.scn");
        EXPECT_STREQ(current_dir(), "a\\b\\");
        {
            // The part up to the last separator of either kind replaces the current directory and
            // is not added to it: c\objects\, not a\b\c\objects\.
            const push_dir_c second("c/objects/ship.lwo");
            EXPECT_STREQ(current_dir(), "c\\objects\\");
        }
        EXPECT_STREQ(current_dir(), "a\\b\\");
    }
    EXPECT_STREQ(current_dir(), "outer\\");
    set_dir("");
}

TEST_F(file_layer_test, names_are_relative_to_the_current_directory)
{
    scratch.write("data/sub/file.txt", "hello");
    const working_dir_c here(scratch.path());
    set_dir("data");
    const ifsfile_c file("sub/file.txt");
    EXPECT_EQ(file.name, "data\\sub\\file.txt");
    ASSERT_EQ(file.size, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file.data), 5), "hello");

    ifsstream_c stream("sub\\file.txt");
    std::string word;
    stream >> word;
    EXPECT_EQ(word, "hello");
}

// A directory longer than any fixed buffer still names the files in it, not files further up.
TEST_F(file_layer_test, a_long_directory_is_held_whole)
{
    const std::string deep = std::string(64, 'A') + "/" + std::string(64, 'B') + "/" + std::string(10, 'C') + "/";
    scratch.write(deep + "y.lwo", "beside");
    // The deep directory is 64+1+64+1+10+1 = 141 characters long. Cut to its first 130 it would
    // name this parent, and the load would return "above" without any error.
    scratch.write(std::string(64, 'A') + "/" + std::string(64, 'B') + "/y.lwo", "above");
    const working_dir_c here(scratch.path());
    {
        const push_dir_c scene((deep + "scene.lws").c_str());
        const ifsfile_c file("y.lwo");
        EXPECT_EQ(std::string(reinterpret_cast<char*>(file.data), size_t(file.size)), "beside");
        const std::string missing = std::string(current_dir()) + "missing.lwo";
        EXPECT_EQ(missing.size(), deep.size() + 11);
        EXPECT_FATAL(ifsfile_c("missing.lwo"), "FSHELL", missing, "File does not exist!");
    }
    EXPECT_STREQ(current_dir(), "");
}

TEST_F(file_layer_test, an_empty_file_loads_as_zero_bytes)
{
    scratch.write("empty", "");
    const working_dir_c here(scratch.path());
    const ifsfile_c file("empty");
    EXPECT_EQ(file.size, 0);
    // Zero bytes still come with a valid pointer, so null cannot serve as a test for an empty
    // file.
    EXPECT_NE(file.data, nullptr);
}

TEST_F(file_layer_test, open_failures_name_the_file)
{
    const working_dir_c here(scratch.path());
    scratch.write("dir/inside", "x");
    EXPECT_FATAL(ifsfile_c("missing.txt"), "FSHELL", "missing.txt", "File does not exist!");
    EXPECT_FATAL(illfile_c("dir"), "FSHELL", "dir", "Access denied!");
    // A pipe would wait for a writer: it is no file, and refused at once.
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    EXPECT_FATAL(illfile_c("fifo"), "FSHELL", "fifo", "Access denied!");
    EXPECT_FATAL(ollfile_c("nowhere\\out.bin"), "FSHELL", "nowhere\\out.bin", "Invalid path!");
}

TEST_F(file_layer_test, unreadable_file_is_access_denied)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const auto path = scratch.write("locked", "x");
    chmod(path.c_str(), 0);
    const working_dir_c here(scratch.path());
    EXPECT_FATAL(illfile_c("locked"), "FSHELL", "locked", "Access denied!");
}

TEST_F(file_layer_test, reading_into_a_small_buffer_stops_before_reading)
{
    scratch.write("ten", "0123456789");
    const working_dir_c here(scratch.path());
    char buffer[9] = {};
    // Ten bytes do not fit in nine. The buffer starts as zeros, so a first byte still zero shows
    // that no partial read took place.
    EXPECT_FATAL(current_access()->read("ten", buffer, 9), "FSHELL", "ten", "Out of buffer!");
    EXPECT_EQ(buffer[0], '\0');
    char enough[10];
    EXPECT_EQ(current_access()->read("ten", enough, 10), 10);
}

TEST_F(file_layer_test, written_files_read_back_and_are_private)
{
    const working_dir_c here(scratch.path());
    {
        ollfile_c out("out.bin");
        EXPECT_EQ(out.write("abcdef", 6), 6);
        out.close();
        EXPECT_EQ(out.handle, -1);
    }
    struct stat info;
    ASSERT_EQ(stat("out.bin", &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    illfile_c in("out.bin");
    // A seek returns the new position, so seeking to the end yields the size. From position 2,
    // reading four bytes reaches the end, and one more byte is then an error, not a short read.
    EXPECT_EQ(in.seek(0, llfile_c::from_end), 6);
    EXPECT_EQ(in.seek(2, llfile_c::from_start), 2);
    char bytes[4];
    EXPECT_EQ(in.read(bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "cdef");
    EXPECT_FATAL(in.read(bytes, 1), "FSHELL", "out.bin", "Unable to read file!");
    EXPECT_FATAL(in.seek(-1, llfile_c::from_start), "FSHELL", "out.bin", "Invalid function arguments!");
}

TEST_F(file_layer_test, another_access_serves_every_name_while_it_is_current)
{
    struct one_file_access_c : illaccess_c {
        int32_t size(const char*) override { return 3; }
        int32_t read(const char* name, void* buffer, int32_t) override
        {
            asked = name;
            std::memcpy(buffer, "abc", 3);
            return 3;
        }
        std::string asked;
    } access;
    set_dir("scenes");
    // The access is a local object, so the previous one must be put back before this scope ends,
    // or the current access would dangle.
    illaccess_c* previous = set_current_access(&access);
    const ifsfile_c file("intro.scn");
    EXPECT_EQ(access.asked, "scenes\\intro.scn");
    EXPECT_EQ(set_current_access(previous), &access);
    EXPECT_NE(current_access(), &access);
}
