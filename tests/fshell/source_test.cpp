/*
 * Checks that source_c serves files from either a directory or an archive, chosen by what the path
 * turns out to be. While it lives it is the current access, so load() goes through it, and its end
 * brings back the access before it. A directory source must keep every name inside its folder,
 * even through dots, absolute names and symbolic links. Failures on a directory are reported with
 * the full path on disk.
 */
#include "fshell/fsfile.h"
#include "fshell/illaccess.h"
#include "fshell/push_dir.h"
#include "fshell/qar_writer.h"
#include "fshell/source.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string load(const char* name)
{
    const ifsfile_c file(name);
    return std::string(reinterpret_cast<const char*>(file.data), size_t(file.size));
}

class source_test : public ::testing::Test {
protected:
    void SetUp() override { set_dir(""); }
    void TearDown() override { set_dir(""); }
    scratch_dir_c scratch;
};

}  // namespace

TEST_F(source_test, a_directory_serves_the_files_below_it)
{
    scratch.write("show/scenes/intro.scn", "SCENE");
    scratch.write("elsewhere.txt", "outside");
    illaccess_c* const before = current_access();
    {
        const source_c source((scratch.path() / "show").c_str());
        EXPECT_FALSE(source.is_archive());
        EXPECT_EQ(load("scenes\\intro.scn"), "SCENE");
        set_dir("scenes");
        EXPECT_EQ(load("intro.scn"), "SCENE");
        // The report joins the source's folder, the current directory and the name, with slashes
        // throughout.
        const std::string missing = (scratch.path() / "show/scenes/missing").string();
        EXPECT_FATAL(load("missing"), "FSHELL", missing, "File does not exist!");
    }
    EXPECT_EQ(current_access(), before);
}

// Whatever a name says, a folder serves only the regular files inside it, as its archive would.
TEST_F(source_test, a_directory_serves_nothing_outside_it)
{
    scratch.write("show/a.txt", "inside");
    scratch.write("show/sub/b.txt", "below");
    scratch.write("outside.txt", "outside");
    const std::filesystem::path show = scratch.path() / "show";
    // This link stays inside the folder and must work. The next three lead out: up goes to the
    // parent, sly enters sub and then climbs two levels, and absolute names the outside file by
    // its full path.
    ASSERT_EQ(symlink("sub", (show / "in").c_str()), 0);
    ASSERT_EQ(symlink("..", (show / "up").c_str()), 0);
    ASSERT_EQ(symlink("sub/../../outside.txt", (show / "sly").c_str()), 0);
    ASSERT_EQ(symlink((scratch.path() / "outside.txt").c_str(), (show / "absolute").c_str()), 0);
    ASSERT_EQ(symlink("loop", (show / "loop").c_str()), 0);
    ASSERT_EQ(mkfifo((show / "fifo").c_str(), 0600), 0);
    const source_c source(show.c_str());

    // Names that lead outside are reported as missing, even when the target exists. Access is
    // denied only for things inside the folder that are not regular files, such as the pipe, or
    // the folder itself reached by ".." from sub.
    struct {
        const char* dir;
        const char* name;
        const char* expected;  // the file's text, or the report
    } cases[] = {
        {"", "sub\\..\\a.txt", "inside"},
        {"", "./in/b.txt", "below"},
        {"sub", "..\\a.txt", "inside"},
        {"", "..\\outside.txt", "File does not exist!"},
        {"sub", "..\\..\\..\\..\\..\\..\\etc\\passwd", "File does not exist!"},
        {"", "\\etc\\passwd", "File does not exist!"},
        {"sub", "/etc/passwd", "File does not exist!"},
        {"", "up\\outside.txt", "File does not exist!"},
        {"", "sly", "File does not exist!"},
        {"", "absolute", "File does not exist!"},
        {"", "a.txt\\x", "File does not exist!"},
        {"", "loop", "Unable to open file!"},
        {"", "fifo", "Access denied!"},
        {"", "sub", "Access denied!"},
        {"sub", "..", "Access denied!"},
    };
    for (const auto& c : cases) {
        set_dir(c.dir);
        const std::string name = std::string(current_dir()) + c.name;
        // The final exclamation mark tells a report from file text, so no served file here may end
        // in one.
        if (std::string(c.expected).back() != '!') {
            EXPECT_EQ(load(c.name), c.expected) << name;
            continue;
        }
        // The reported path is not resolved: ".." asked from sub appears as show/sub/.. and not as
        // show.
        std::string path = show.string() + "/" + name;
        for (char& ch : path)
            if (ch == '\\')
                ch = '/';
        EXPECT_FATAL(load(c.name), "FSHELL", path, c.expected);
    }
}

TEST_F(source_test, a_file_is_opened_as_an_archive)
{
    const std::string path = (scratch.path() / "show.qar").string();
    {
        ollfile_c out(path.c_str());
        // The member names are given up front and add() supplies the contents. The block ends both
        // writer and file before the archive is opened.
        qar_writer_c writer(out, {"scenes\\intro.scn"});
        writer.add("SCENE", 5);
        writer.finish();
    }
    illaccess_c* const before = current_access();
    {
        const source_c source(path.c_str());
        EXPECT_TRUE(source.is_archive());
        EXPECT_EQ(load("SCENES/intro.scn"), "SCENE");
    }
    EXPECT_EQ(current_access(), before);

    // The text is longer than the 16-byte header, so the magic check is reached; a shorter file
    // would fail as unreadable instead.
    scratch.write("not-an-archive", "a plain text file, longer than a header");
    const std::string plain = (scratch.path() / "not-an-archive").string();
    EXPECT_FATAL(source_c(plain.c_str()), "QAR", plain, "Not a QAR file!");
    const std::string missing = (scratch.path() / "missing").string();
    EXPECT_FATAL(source_c(missing.c_str()), "FSHELL", missing, "File does not exist!");
    EXPECT_EQ(current_access(), before);
}
