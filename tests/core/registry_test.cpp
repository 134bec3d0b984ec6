/*
 * Exercises registry-style values that live in a text file below the user's configuration
 * directory. The fixture points XDG_CONFIG_HOME at a scratch directory, so the path that
 * user_settings_file_c works out lands there. A test either writes values through oregistry_c or
 * plants the file's text itself, then reads through iregistry_c and compares the values, the raw
 * text or the file's metadata. A failed read must also clear its output, which is why the tests
 * give variables a telling old value first. The last test has several processes write to one file
 * at once.
 */
#include "core/registry.h"
#include "platform/user_settings_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Given without a root: in the file the same key stands below HKEY_CURRENT_USER, as the section
// headers planted in the tests show.
const char* const key_path = "Software\\Brannix\\Kesto Demo";

// Every test keeps its settings in a scratch directory of its own.
class registry_test : public ::testing::Test {
protected:
    fs::path settings_path() const { return scratch.path() / "kesto-demo" / "user.reg"; }
    void write_settings(const std::string& text) const { scratch.write("kesto-demo/user.reg", text); }

    // Must be declared before config_home, whose initializer reads this directory's path: members
    // are built in order of declaration and destroyed in reverse.
    scratch_dir_c scratch;
    environment_c config_home{"XDG_CONFIG_HOME", scratch.path().c_str()};
};

}  // namespace

TEST_F(registry_test, a_missing_key_fails_every_read)
{
    user_settings_file_c user;
    EXPECT_EQ(user.path(), settings_path().string());
    // The first pass runs with no file. The second finds SoundFX stored under another key, so a
    // lookup that matched the value name alone would succeed and be caught. The reader is built
    // anew in each pass, after the file has changed.
    for (int with_file = 0; with_file < 2; ++with_file) {
        SCOPED_TRACE(with_file ? "the file holds another key" : "there is no file");
        const iregistry_c reg(user, key_path);
        // Old values that differ from 0, false and the empty string show that a failed read
        // overwrites its output instead of leaving it alone.
        uint32_t number = 7;
        bool flag = true;
        std::string text = "old";
        EXPECT_FALSE(reg.read_dword("SoundFX", number));
        EXPECT_FALSE(reg.read_bool("SoundFX", flag));
        EXPECT_FALSE(reg.read_string("Name", text, 100));
        EXPECT_EQ(number, 0u);
        EXPECT_FALSE(flag);
        EXPECT_EQ(text, "");
        if (!with_file) {
            EXPECT_FALSE(fs::exists(settings_path().parent_path())) << "reading makes nothing";
        }
        write_settings("[HKEY_CURRENT_USER\\Software\\Other]\n\"SoundFX\"=dword:00000001\n");
    }
}

TEST_F(registry_test, values_written_read_back_by_their_kind)
{
    user_settings_file_c user;
    {
        oregistry_c reg(user, key_path);
        EXPECT_TRUE(reg.write_dword("SoundFX", 1));
        EXPECT_TRUE(reg.write_dword("Width", 0xfedcba98));
        EXPECT_TRUE(reg.write_string("Mode", "C:\\path with \"quotes\""));
        EXPECT_TRUE(reg.write_string("Empty", ""));
        // A string with a line break is refused, and the last read of this test confirms that
        // nothing was stored under its name.
        EXPECT_FALSE(reg.write_string("Broken", "two\nlines"));
    }
    user_settings_file_c again;  // as a later run finds the file
    // Key names match without regard to letter case, so this spelling reaches the key written
    // through key_path; soundfx below does the same for value names.
    const iregistry_c reg(again, "software\\brannix\\KESTO DEMO");
    uint32_t number = 0;
    bool flag = false;
    std::string text;
    EXPECT_TRUE(reg.read_dword("soundfx", number));
    EXPECT_EQ(number, 1u);
    EXPECT_TRUE(reg.read_bool("SoundFX", flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(reg.read_dword("Width", number));
    EXPECT_EQ(number, 0xfedcba98u);
    EXPECT_TRUE(reg.read_string("Mode", text, 100));
    EXPECT_EQ(text, "C:\\path with \"quotes\"");
    // The empty string has length 0 and so fits even a capacity of 0. The read succeeds, unlike
    // that of a missing value, which also gives an empty text.
    EXPECT_TRUE(reg.read_string("Empty", text, 0));
    EXPECT_EQ(text, "");

    // A value of the other kind fails as if it were missing.
    text = "old";
    EXPECT_FALSE(reg.read_dword("Mode", number));
    EXPECT_EQ(number, 0u);
    EXPECT_FALSE(reg.read_string("Width", text, 100));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(reg.read_string("Broken", text, 100));
}

TEST_F(registry_test, a_string_fits_when_its_length_is_at_most_the_capacity)
{
    user_settings_file_c user;
    {
        oregistry_c reg(user, key_path);
        reg.write_string("Three", "abc");
        reg.write_string("Four", "abcd");
    }
    const iregistry_c reg(user, key_path);
    std::string text;
    // The capacity counts characters without a terminator: abc fits in 3, while abcd with its 4
    // does not. A string that is too long fails and leaves text empty; it is not cut down to abc.
    EXPECT_TRUE(reg.read_string("Three", text, 3));
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(reg.read_string("Four", text, 3));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(reg.read_string("Three", text, 2));
}

TEST_F(registry_test, only_a_four_byte_integer_is_a_dword)
{
    // The bytes of hex(4) come lowest first, so 78,56,34,12 reads as 0x12345678. Short has two
    // bytes and Qword eight, so neither is a dword; Binary has four bytes but is of another kind.
    // The Qword value also runs on to a second line after a backslash, and the lines end in CRLF,
    // so the parser has to cope with both.
    write_settings("Windows Registry Editor Version 5.00\r\n"
                   "\r\n"
                   "[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo]\r\n"
                   "\"Dword\"=dword:0000002A\r\n"
                   "\"AsHex\"=hex(4):78,56,34,12\r\n"
                   "\"Short\"=hex(4):01,00\r\n"
                   "\"Qword\"=hex(b):01,00,00,00,\\\r\n"
                   "  00,00,00,00\r\n"
                   "\"Binary\"=hex:01,02,03,04\r\n");
    user_settings_file_c user;
    const iregistry_c reg(user, key_path);
    uint32_t number = 9;
    EXPECT_TRUE(reg.read_dword("Dword", number));
    EXPECT_EQ(number, 42u);
    EXPECT_TRUE(reg.read_dword("AsHex", number));
    EXPECT_EQ(number, 0x12345678u);
    for (const char* name : {"Short", "Qword", "Binary"}) {
        // Set again before each read, so that the 0 checked below comes from this read and not
        // from the one before.
        number = 9;
        EXPECT_FALSE(reg.read_dword(name, number)) << name;
        EXPECT_EQ(number, 0u) << name;
    }

    // Kinds the store does not read are kept as they are through a write.
    EXPECT_TRUE(oregistry_c(user, key_path).write_dword("Dword", 43));
    const std::string text = read_whole_file(settings_path());
    // Kept in content, not byte for byte: the continued value is joined into one line, and the
    // lines now end in a bare newline. The dword is written with lower-case digits, 43 as
    // 0000002b.
    EXPECT_NE(text.find("\"Qword\"=hex(b):01,00,00,00,00,00,00,00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Dword\"=dword:0000002b\n"), std::string::npos) << text;
}

TEST_F(registry_test, a_garbled_file_loses_only_what_is_garbled)
{
    // Each bad line is bad in its own way. Orphan comes before any section header, Garbled has one
    // digit instead of eight, NoQuote lacks the quote that closes its name, and Height breaks off
    // after seven digits.
    write_settings("\x01\x02 binary junk \xff\n"
                   "\"Orphan\"=dword:00000001\n"
                   "[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo]\n"
                   "\"Good\"=dword:00000005\n"
                   "\"Garbled\"=dword:5\n"
                   "\"NoQuote=\"x\"\n"
                   "\"Text\"=\"fine\"\n"
                   "[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo\\Z3N OpenGL Renderer]\n"
                   "\"Width\"=dword:00000280\n"
                   "\"Height\"=dword:000001e");  // cut off mid-line
    user_settings_file_c user;
    {
        const iregistry_c reg(user, key_path);
        uint32_t number;
        std::string text;
        EXPECT_TRUE(reg.read_dword("Good", number));
        EXPECT_FALSE(reg.read_dword("Garbled", number));
        EXPECT_FALSE(reg.read_dword("Orphan", number));
        EXPECT_TRUE(reg.read_string("Text", text, 10));
    }
    EXPECT_TRUE(oregistry_c(user, key_path).write_dword("New", 1));

    const iregistry_c main_key(user, key_path);
    const iregistry_c renderer(user, "Software\\Brannix\\Kesto Demo\\Z3N OpenGL Renderer");
    uint32_t number;
    std::string text;
    EXPECT_TRUE(main_key.read_dword("Good", number));
    EXPECT_EQ(number, 5u);
    EXPECT_TRUE(main_key.read_string("Text", text, 10));
    EXPECT_TRUE(main_key.read_dword("New", number));
    EXPECT_TRUE(renderer.read_dword("Width", number));
    EXPECT_EQ(number, 640u);
    EXPECT_FALSE(renderer.read_dword("Height", number));
    // The write puts out what was understood and nothing else, so the bad lines are gone and the
    // version header is added. Good values keep their order, and New goes to the end of its own
    // section, not to the end of the file.
    EXPECT_EQ(read_whole_file(settings_path()),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo]\n"
              "\"Good\"=dword:00000005\n"
              "\"Text\"=\"fine\"\n"
              "\"New\"=dword:00000001\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Brannix\\Kesto Demo\\Z3N OpenGL Renderer]\n"
              "\"Width\"=dword:00000280\n");
}

TEST_F(registry_test, the_file_is_private_and_replaced_whole)
{
    user_settings_file_c user;
    // Building the writer is enough to make the directory and the file: both are checked below
    // before any value is written.
    oregistry_c reg(user, key_path);
    struct stat info;
    ASSERT_EQ(stat((scratch.path() / "kesto-demo").c_str(), &info), 0) << "made on the first write";
    // The mask drops the file type bits, leaving the permissions: the directory is open to its
    // owner alone, and so is the file with 0600.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(settings_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A file rewritten in place would keep its inode number, so a changed number after the write
    // means that another file now stands at the path.
    const ino_t first = info.st_ino;
    EXPECT_TRUE(reg.write_dword("Value", 1));
    ASSERT_EQ(stat(settings_path().c_str(), &info), 0);
    EXPECT_NE(info.st_ino, first) << "a new file took the old one's place";
    // The one entry left is user.reg itself, so a write leaves no helper file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path() / "kesto-demo"), fs::directory_iterator()), 1);
}

TEST_F(registry_test, writes_fail_where_the_file_cannot_be)
{
    // A plain file under the directory's name makes it impossible to create the directory,
    // whatever rights the user running the test has.
    scratch.write("kesto-demo", "a file where the directory should be");
    user_settings_file_c user;
    oregistry_c reg(user, key_path);
    EXPECT_FALSE(reg.write_dword("Value", 1));
    EXPECT_FALSE(reg.write_string("Text", "x"));
    uint32_t number;
    EXPECT_FALSE(iregistry_c(user, key_path).read_dword("Value", number));

    // A relative XDG_CONFIG_HOME is not used: the path falls back to .config below HOME.
    const environment_c relative("XDG_CONFIG_HOME", "relative/path");
    const environment_c home("HOME", scratch.path().c_str());
    EXPECT_EQ(user_settings_file_c().path(), (scratch.path() / ".config/kesto-demo/user.reg").string());
}

// Four processes write 40 values each, under names of their own, to the same file. Every write has
// to take in what the others have stored meanwhile: one that put back a stale copy would drop some
// of the 160 values.
TEST_F(registry_test, writers_in_several_processes_lose_nothing)
{
    constexpr int writers = 4, values_each = 40;
    pid_t children[writers];
    for (int w = 0; w < writers; ++w) {
        children[w] = fork();
        if (children[w] == 0) {
            // Built after the fork, so each child has a store of its own and they meet only at the
            // file.
            user_settings_file_c user;
            oregistry_c reg(user, key_path);
            bool all = true;
            // The write stands to the left of && all, so it still runs after an earlier one has
            // failed.
            for (int v = 0; v < values_each; ++v)
                all = reg.write_dword(("W" + std::to_string(w) + "V" + std::to_string(v)).c_str(), uint32_t(v)) && all;
            // Ends the child here, without unwinding into the fixture's teardown or going on with
            // the remaining tests in a second process.
            _exit(all ? 0 : 1);
        }
    }
    // All children must have ended before the file is read. One killed by a signal counts as
    // failed, too, because WIFEXITED is false for it.
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    user_settings_file_c user;
    const iregistry_c reg(user, key_path);
    for (int w = 0; w < writers; ++w) {
        for (int v = 0; v < values_each; ++v) {
            uint32_t number = 0;
            EXPECT_TRUE(reg.read_dword(("W" + std::to_string(w) + "V" + std::to_string(v)).c_str(), number));
            EXPECT_EQ(number, uint32_t(v));
        }
    }
}
