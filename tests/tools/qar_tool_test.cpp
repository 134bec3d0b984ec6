// The qar program as its users run it: exit codes, what it prints, what it leaves on disk.
#include "fshell/llfile.h"
#include "fshell/qar_writer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What one run left behind. exit_code is -1 when the program did not exit by itself, for example
// when a signal ended it.
struct run_s {
    int exit_code;
    std::string out;
    std::string err;
    long peak_kilobytes;  // the most memory the program held at once
};

// Each test gets a new fixture and so a scratch directory of its own. qar runs the real program as
// a child process, while archive_with writes through the library, for member names that pack would
// not take from a directory.
class qar_tool_test : public ::testing::Test {
protected:
    // Runs qar with `args`, its output caught in files of the scratch directory.
    run_s qar(const std::vector<std::string>& args)
    {
        const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
        const pid_t child = fork();
        if (child == 0) {
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(o, 1);
            dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(KESTO_QAR)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(KESTO_QAR, argv.data());
            // Reached only when execv fails. _exit leaves the test process's buffered output and
            // exit handlers alone, and 127 matches no code the tests expect.
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        // wait4 gives the usage of this one child; getrusage for children would give the largest
        // of all runs so far.
        wait4(child, &status, 0, &usage);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(out), read_whole_file(err),
                usage.ru_maxrss};
    }

    std::string at(const std::string& name) const { return (scratch.path() / name).string(); }

    // An archive with exactly these member names, as a damaged or hostile packer might write.
    std::string archive_with(const std::vector<std::pair<std::string, std::string>>& members)
    {
        // The path is the same for each call, so a test is done with one archive before it makes
        // the next.
        const std::string path = at("made.qar");
        ollfile_c out(path.c_str());
        std::vector<std::string> names;
        for (const auto& m : members)
            names.push_back(m.first);
        // The writer takes all names up front and the data afterwards, so both loops must go
        // through members in the same order.
        qar_writer_c writer(out, names);
        for (const auto& m : members)
            writer.add(m.second.data(), m.second.size());
        writer.finish();
        return path;
    }

    scratch_dir_c scratch;
};

// Maps each regular file's path below root, with forward slashes, to its content. Comparing two
// such maps finds missing, extra and changed files alike; empty directories do not show.
std::map<std::string, std::string> tree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).generic_string()] = read_whole_file(entry.path());
    return files;
}

// The seed is fixed, so each run packs the same bytes, and they have no pattern for a compressor
// to use.
std::string random_bytes(size_t size)
{
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

}  // namespace

TEST_F(qar_tool_test, pack_list_extract_and_verify_round_trip)
{
    std::string text;
    // 3 << 19 is 1572864 bytes, or 1.5 MiB of text.
    for (int i = 0; text.size() < (3u << 19); ++i)
        text += "line " + std::to_string(i) + " of a compressible file\n";
    const std::string noise = random_bytes(200000);
    scratch.write("in/Scenes/Intro/Intro.SCN", "SCENE\n");
    scratch.write("in/scenes2/mixedCase.Txt", "Mixed");
    scratch.write("in/empty.bin", "");
    scratch.write("in/noise.bin", noise);
    scratch.write("in/Music/long.txt", text);

    const run_s packed = qar({"pack", at("in"), at("show.qar")});
    ASSERT_EQ(packed.exit_code, 0) << packed.err;

    const run_s listed = qar({"list", at("show.qar")});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    std::map<std::string, std::pair<unsigned long, unsigned long>> sizes;
    std::istringstream lines(listed.out);
    unsigned long size, packed_size;
    std::string name;
    // Reading by whitespace works because no member name here holds a space.
    while (lines >> size >> packed_size >> name)
        sizes[name] = {size, packed_size};
    // Small, empty and random members are expected to take as many bytes packed as unpacked. The
    // packed size of long.txt depends on the compressor, so it is copied from the result and
    // bounded below. Were the member missing, the lookup would add it as 0, 0, which still differs
    // from the expected size.
    const std::map<std::string, std::pair<unsigned long, unsigned long>> expected_sizes = {
        {"Scenes\\Intro\\Intro.SCN", {6, 6}},
        {"scenes2\\mixedCase.Txt", {5, 5}},
        {"empty.bin", {0, 0}},
        {"noise.bin", {noise.size(), noise.size()}},
        {"Music\\long.txt", {text.size(), sizes["Music\\long.txt"].second}},
    };
    EXPECT_EQ(sizes, expected_sizes);
    EXPECT_LT(sizes["Music\\long.txt"].second, text.size() / 4);

    // Neither out nor deeper exists yet, so extract has to make both.
    const run_s extracted = qar({"extract", at("show.qar"), at("out/deeper")});
    ASSERT_EQ(extracted.exit_code, 0) << extracted.err;
    EXPECT_EQ(tree(at("out/deeper")), tree(at("in")));

    const run_s verified = qar({"verify", at("show.qar")});
    EXPECT_EQ(verified.exit_code, 0) << verified.err;
    EXPECT_EQ(verified.err, "");
}

TEST_F(qar_tool_test, pack_refuses_what_the_archive_cannot_hold_and_keeps_the_old_archive)
{
    // Any content will do: the packs below must all fail, and this text must still be there at the
    // end.
    scratch.write("old.qar", "the archive from before");
    scratch.write("clash/a/File.txt", "1");
    // The two files need a file system that tells letter case apart.
    scratch.write("clash/a/file.txt", "2");
    run_s run = qar({"pack", at("clash"), at("old.qar")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("*** QAR Error [" + at("clash/a/file.txt") + "]: Name differs only in letter case from " +
                           at("clash/a/File.txt") + "!"),
              std::string::npos)
        << run.err;

    scratch.write("big/huge.bin", "");
    // One byte over 4 GiB, a size that would wrap to 1 in 32 bits. Resizing leaves a hole, so file
    // systems with sparse files do not store the bytes.
    fs::resize_file(at("big/huge.bin"), (uint64_t(1) << 32) + 1);
    run = qar({"pack", at("big"), at("old.qar")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("[" + at("big/huge.bin") + "]: File too large!"), std::string::npos) << run.err;

    fs::create_directory(at("nothing"));
    EXPECT_EQ(qar({"pack", at("nothing"), at("old.qar")}).exit_code, 1);
    EXPECT_EQ(qar({"pack", at("missing"), at("old.qar")}).exit_code, 1);

    EXPECT_EQ(read_whole_file(at("old.qar")), "the archive from before");
    // The final dot in the searched name lets old.qar itself pass and catches names that continue
    // after it.
    for (const auto& entry : fs::directory_iterator(scratch.path()))
        EXPECT_EQ(entry.path().filename().string().find("old.qar."), std::string::npos) << "a temporary file stayed";
}

TEST_F(qar_tool_test, extract_and_verify_refuse_names_that_leave_the_directory)
{
    // Steps up, absolute paths with either slash, drive letters with and without a slash, and a
    // name that ends in a separator.
    for (const std::string hostile :
         {"..\\escaped", "a\\..\\..\\escaped", "\\escaped", "/escaped", "C:\\escaped", "c:escaped", "dir\\"}) {
        SCOPED_TRACE(hostile);
        // The good member comes first, so an extract that checked each name only on reaching it
        // would already have written fine.txt.
        const std::string archive = archive_with({{"fine.txt", "fine"}, {hostile, "evil"}});
        const run_s verified = qar({"verify", archive});
        EXPECT_EQ(verified.exit_code, 1);
        EXPECT_NE(verified.err.find("*** QAR Error [" + hostile + "]: Member name"), std::string::npos) << verified.err;
        const run_s run = qar({"extract", archive, at("out/inner")});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_NE(run.err.find("*** QAR Error [" + hostile + "]: Member name"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(at("out/inner/fine.txt"))) << "nothing is written from a hostile archive";
        // From out/inner, both names with steps up would land here.
        EXPECT_FALSE(fs::exists(at("out/escaped")));
    }
}

TEST_F(qar_tool_test, extract_never_follows_a_link_out_of_the_directory)
{
    fs::create_directories(at("outside"));
    scratch.write("outside/target.txt", "keep me");
    fs::create_directories(at("out"));
    fs::create_directory_symlink(at("outside"), at("out/linked_dir"));
    fs::create_symlink(at("outside/target.txt"), at("out/linked_file.txt"));

    // A link in the member's own place is replaced by a regular file, and the file it pointed to
    // keeps its content.
    std::string archive = archive_with({{"linked_file.txt", "new"}});
    run_s run = qar({"extract", archive, at("out")});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_FALSE(fs::is_symlink(at("out/linked_file.txt")));
    EXPECT_EQ(read_whole_file(at("out/linked_file.txt")), "new");
    EXPECT_EQ(read_whole_file(at("outside/target.txt")), "keep me");

    // Here the link is a directory on the way to the member. Replacing the last part of the path
    // would not help, as target.txt would be written outside, so the run must fail.
    archive = archive_with({{"linked_dir\\target.txt", "overwritten"}});
    run = qar({"extract", archive, at("out")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Refusing to follow a symbolic link!"), std::string::npos) << run.err;
    EXPECT_EQ(read_whole_file(at("outside/target.txt")), "keep me");
}

TEST_F(qar_tool_test, list_escapes_the_control_characters_of_a_name)
{
    // Printed raw, these sequences would set a terminal's title and clear its screen. DEL, 0x7f,
    // is escaped as well, while the backslash between folders stays as it is.
    const std::string archive = archive_with({{"bell\a\x1b]0;title\x07\x1b[2J\x7f", "x"}, {"plain\\name.txt", "y"}});
    const run_s run = qar({"list", archive});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "         1          1 bell\\x07\\x1b]0;title\\x07\\x1b[2J\\x7f\n"
                       "         1          1 plain\\name.txt\n");
}

// A member far larger than its archive (zeros inflate 1000 to 1) is checked and unpacked a piece
// at a time: the program never holds it whole.
TEST_F(qar_tool_test, verify_and_extract_hold_no_member_whole)
{
    // Packed by the program, so that this process (whose size a child starts with) stays small.
    const size_t size = size_t(192) << 20;
    scratch.write("in/zeros.bin", "");
    // 192 MiB of zeros, made as a hole like the huge file above.
    fs::resize_file(at("in/zeros.bin"), size);
    const std::string archive = at("zeros.qar");
    ASSERT_EQ(qar({"pack", at("in"), archive}).exit_code, 0);
    // Under 402654 bytes, so the limits below are about the unpacked size and not the archive's.
    ASSERT_LT(fs::file_size(archive), size / 500);
    const run_s verified = qar({"verify", archive});
    EXPECT_EQ(verified.exit_code, 0) << verified.err;
    // 96 MiB, half of the member: a program holding it whole would go over.
    EXPECT_LT(verified.peak_kilobytes, 96 * 1024);
    const run_s extracted = qar({"extract", archive, at("out")});
    EXPECT_EQ(extracted.exit_code, 0) << extracted.err;
    EXPECT_LT(extracted.peak_kilobytes, 96 * 1024);
    ASSERT_EQ(fs::file_size(at("out/zeros.bin")), size);
    // Read only after the last run, since these 192 MiB would otherwise count in a later child's
    // peak.
    const std::string bytes = read_whole_file(at("out/zeros.bin"));
    EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
}

TEST_F(qar_tool_test, damaged_archives_and_bad_usage_end_with_their_codes)
{
    std::string bytes = read_whole_file(archive_with({{"member", std::string(10000, 'q')}}));
    // XOR with a value other than zero is certain to change the byte.
    bytes[bytes.size() - 5] ^= 0x55;
    scratch.write("damaged.qar", bytes);
    const run_s verified = qar({"verify", at("damaged.qar")});
    EXPECT_EQ(verified.exit_code, 1);
    EXPECT_EQ(verified.err, "\n*** QAR Error [member]: Invalid archive!\n");  // the damaged member named

    scratch.write("text.qar", "this is not an archive at all");
    EXPECT_EQ(qar({"list", at("text.qar")}).err, "\n*** QAR Error [" + at("text.qar") + "]: Not a QAR file!\n");

    // Bad usage ends with 2, apart from the 1 of work that failed: no command, a command without
    // its archive, and an unknown command.
    EXPECT_EQ(qar({}).exit_code, 2);
    EXPECT_EQ(qar({"list"}).exit_code, 2);
    EXPECT_EQ(qar({"unpack", "a", "b"}).exit_code, 2);
}
