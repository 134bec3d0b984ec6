/*
 * Builds small archives in memory, writes them to test.qar and checks what qar_c makes of them,
 * whether whole or damaged. Opening an archive makes it the current access, so load() reaches
 * members through ifsfile_c just as it would reach disk files, and closing it restores the access
 * before it. Damage tests start from a good archive and change chosen fields, keeping the others
 * consistent where a particular check is to be reached. Header and directory faults must show on
 * opening, faults in the packed data at the latest on loading.
 */
#include "fshell/fsfile.h"
#include "fshell/illaccess.h"
#include "fshell/push_dir.h"
#include "fshell/qar.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct member_s {
    std::string name;
    std::string bytes;
    bool compressed = false;
};

std::string deflated(const std::string& bytes)
{
    // compressBound gives the largest size the result can have, so the buffer always has room.
    // compress2 then lowers length to the bytes used.
    uLongf length = compressBound(uLong(bytes.size()));
    std::string out(length, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
              uLong(bytes.size()), 9);
    out.resize(length);
    return out;
}

// Stores the lowest byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void put32(std::string& s, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char(value >> (8 * i));
}

uint32_t get32(const std::string& s, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(s[at + i]);
    return value;
}

// An archive laid out as the format says, byte by byte, so that tests can damage any field.
std::string archive_bytes(const std::vector<member_s>& members)
{
    std::string directory, data;
    // Member offsets count from the start of the file, so the directory's size must be known
    // before the first entry is written. For one member "a" holding "x", the entry takes 16+1+1 =
    // 18 bytes, the data starts at 16+18 = 34 and the archive is 35 bytes long.
    const size_t directory_size = [&] {
        size_t size = 0;
        for (const member_s& m : members)
            size += 16 + m.name.size() + 1;
        return size;
    }();
    for (const member_s& m : members) {
        const std::string packed = m.compressed ? deflated(m.bytes) : m.bytes;
        // The fixed part of an entry holds its own size, the unpacked size, the packed size and
        // the data offset, followed by the name and its terminator.
        std::string entry(16, '\0');
        put32(entry, 0, uint32_t(16 + m.name.size() + 1));
        put32(entry, 4, uint32_t(m.bytes.size()));
        put32(entry, 8, uint32_t(packed.size()));
        put32(entry, 12, uint32_t(16 + directory_size + data.size()));
        directory += entry + m.name + '\0';
        data += packed;
    }
    std::string header = "QAR4" + std::string(12, '\0');
    put32(header, 4, uint32_t(16 + directory.size() + data.size()));
    put32(header, 8, uint32_t(directory.size()));
    put32(header, 12, uint32_t(members.size()));
    return header + directory + data;
}

// Random bytes from an alphabet of `symbols` letters: 16 deflate to about half their size, 256 not at all.
std::string random_bytes(size_t size, unsigned symbols)
{
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = char('a' + random() % symbols);
    return bytes;
}

// Copies the bytes out, because the file object goes away on return.
std::string load(const char* name)
{
    const ifsfile_c file(name);
    return std::string(reinterpret_cast<const char*>(file.data), size_t(file.size));
}

class qar_test : public ::testing::Test {
protected:
    void SetUp() override { set_dir(""); }
    void TearDown() override { set_dir(""); }

    // Writes the archive as test.qar in the scratch directory, the working directory of every test.
    void write(const std::string& bytes) { scratch.write("test.qar", bytes); }

    scratch_dir_c scratch;
    // Declared after scratch because it is initialized from it; it is also destroyed first, before
    // the directory it points to.
    working_dir_c here{scratch.path()};
};

}  // namespace

TEST_F(qar_test, members_read_back_as_stored)
{
    const std::string big = random_bytes(1 << 20, 16);
    write(archive_bytes({{"data\\plain.txt", "stored bytes"},
                         {"data\\empty", ""},
                         {"data\\lower.txt", "compressed text, compressed text", true},
                         {"data\\big.bin", big, true},
                         {"data\\LOWER.TXT", "a later entry of the same name"}}));
    // Guards the premise of the test: if big packed into two chunks or fewer, the load below would
    // no longer cover a member spanning several.
    ASSERT_GT(deflated(big).size(), qar_chunk_size * 2);

    const qar_c archive("test.qar");
    EXPECT_EQ(load("data\\plain.txt"), "stored bytes");
    EXPECT_EQ(load("data\\empty"), "");
    // Lookup ignores case and the first matching entry wins, so the later LOWER.TXT is never
    // returned.
    EXPECT_EQ(load("DATA\\Lower.TXT"), "compressed text, compressed text");
    EXPECT_EQ(load("data/big.bin"), big);

    set_dir("data");
    EXPECT_EQ(load("plain.txt"), "stored bytes");
}

TEST_F(qar_test, the_archive_is_the_only_source_while_it_is_open)
{
    scratch.write("on-disk.txt", "disk");
    write(archive_bytes({{"in-archive.txt", "archive"}}));
    illaccess_c* const before = current_access();
    {
        const qar_c archive("test.qar");
        EXPECT_EQ(current_access(), static_cast<const illaccess_c*>(&archive));
        // There is no fallback to the disk: the file exists there, yet the archive reports it
        // missing.
        EXPECT_FATAL(load("on-disk.txt"), "QAR", "on-disk.txt", "File does not exist!");
    }
    EXPECT_EQ(current_access(), before);
    EXPECT_EQ(load("on-disk.txt"), "disk");
}

TEST_F(qar_test, header_checks_come_in_order)
{
    const std::string good = archive_bytes({{"a", "x"}});
    auto with_u32 = [&](size_t at, uint32_t value) {
        std::string s = good;
        put32(s, at, value);
        return s;
    };
    // Each case passes the checks before the one it names. The 24-byte QARX case is wrong in both
    // magic and length, and the magic must be reported. Four bytes alone fail earlier still, while
    // the header is being read, hence the other module.
    struct {
        const char* what;
        std::string bytes;
        const char* module;
        const char* message;
    } cases[] = {
        {"shorter than a header", "QAR4", "FSHELL", "Unable to read file!"},
        {"wrong magic", "QAR3" + good.substr(4), "QAR", "Not a QAR file!"},
        {"wrong magic, truncated too", "QARX" + good.substr(4, 20), "QAR", "Not a QAR file!"},
        {"archive size beyond the file", good.substr(0, good.size() - 1), "QAR", "Unexpected end of file!"},
        {"no directory", with_u32(8, 0), "QAR", "Empty archive!"},
        {"no entries", with_u32(12, 0), "QAR", "Empty archive!"},
    };
    illaccess_c* const before = current_access();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        EXPECT_FATAL(qar_c("test.qar"), c.module, "test.qar", c.message);
        // An archive that was refused must not stay behind as the current access.
        EXPECT_EQ(current_access(), before);
    }
    EXPECT_FATAL(qar_c("missing.qar"), "FSHELL", "missing.qar", "File does not exist!");
}

TEST_F(qar_test, an_archive_shorter_than_its_file_is_accepted)
{
    std::string bytes = archive_bytes({{"a", "x"}});
    // The size field drops from 35 to 34, which puts the member's only byte, at offset 34, just
    // past the claimed end. It still loads, so members are bounded by the real file and not by
    // this field.
    put32(bytes, 4, get32(bytes, 4) - 1);
    write(bytes + "trailing bytes");
    const qar_c archive("test.qar");
    EXPECT_EQ(load("a"), "x");
}

TEST_F(qar_test, member_failures_name_what_failed)
{
    const std::string text = "some text that compresses, some text that compresses";
    std::string bytes = archive_bytes({{"m", text, true}});
    write(bytes);
    qar_c archive("test.qar");
    EXPECT_FATAL(archive.size("none"), "QAR", "none", "File does not exist!");
    std::string buffer(text.size() - 1, '\0');
    // The request says M, but the report carries the name as stored in the archive.
    EXPECT_FATAL(archive.read("M", buffer.data(), int32_t(buffer.size())), "QAR", "m", "Out of buffer!");
    EXPECT_EQ(buffer, std::string(text.size() - 1, '\0'));
}

TEST_F(qar_test, damaged_compressed_members_are_invalid)
{
    const std::string text(5000, 'z');
    const std::string good = archive_bytes({{"m", text, true}});
    // The offset field of the only entry, which follows the 16-byte header; here it is 34.
    const size_t data_at = get32(good, 16 + 12);
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"stream ends before its packed bytes",
         [&] {
             // The packed size claims bytes after the stream's end.
             std::string s = good + "tail";
             // The total grows along with the packed size, so the four extra bytes are the only
             // thing wrong.
             put32(s, 4, uint32_t(s.size()));
             put32(s, 16 + 8, get32(s, 16 + 8) + 4);
             return s;
         }()},
        {"stream cut before its checksum, the totals still matching",
         [&] {
             // A zlib stream ends in a four-byte checksum. Lowering the total and the packed size
             // by the same four keeps the directory valid, so only inflating can notice the loss.
             std::string s = good.substr(0, good.size() - 4);
             put32(s, 4, uint32_t(s.size()));
             put32(s, 16 + 8, get32(s, 16 + 8) - 4);
             return s;
         }()},
        {"corrupt deflate data",
         [&] {
             std::string s = good;
             // Skips the two-byte zlib header, so the damage lands in the deflate data itself.
             s[data_at + 2] = char(s[data_at + 2] ^ 0xff);
             return s;
         }()},
        {"corrupt checksum",
         [&] {
             std::string s = good;
             // The member's data ends the file, so this is the last checksum byte; the text still
             // inflates correctly.
             s[s.size() - 1] = char(s[s.size() - 1] ^ 1);
             return s;
         }()},
        {"inflates to less than its size",
         [&] {
             std::string s = good;
             put32(s, 16 + 4, uint32_t(text.size() + 1));
             return s;
         }()},
        {"inflates to more than its size",
         [&] {
             std::string s = good;
             // The claim is 4999 bytes while the stream yields 5000, so filling the buffer is not
             // enough: the stream must end there too.
             put32(s, 16 + 4, uint32_t(text.size() - 1));
             return s;
         }()},
        {"packed size zero, size not",
         [&] {
             std::string s = good;
             put32(s, 16 + 8, 0);
             put32(s, 16 + 4, 1);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        // Opening and loading are checked together, since either may be the step that refuses. The
        // report names the archive, not the member.
        EXPECT_FATAL(
            {
                const qar_c archive("test.qar");
                load("m");
            },
            "QAR", "test.qar", "Invalid archive!");
    }
}

TEST_F(qar_test, damaged_directories_are_refused_before_any_read)
{
    const std::string good = archive_bytes({{"first", "1"}, {"second", "22"}});
    // The header takes 16 bytes and the first entry 16 plus "first" and its terminator, so this is
    // 38.
    const size_t second = 16 + 16 + 6;  // where the second entry begins
    auto changed = [&](auto change) {
        std::string s = good;
        change(s);
        return s;
    };
    // The good archive is 64 bytes: header 16, entries of 22 and 23, data 3. An entry size of 16
    // leaves no room for a name's terminator, and 24 for the second entry runs one byte past the
    // directory. Offset 63 plus two bytes ends at 65, one too far. Offset 0xffffffff plus two
    // would wrap to 1 in 32 bits and look valid. Two packed bytes can never inflate to 0x7fffffff,
    // as deflate gains at most about 1032 to 1.
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"entry shorter than its fixed part", changed([](std::string& s) { put32(s, 16, 16); })},
        {"entry size zero", changed([](std::string& s) { put32(s, 16, 0); })},
        {"entry past the directory", changed([&](std::string& s) { put32(s, second, 16 + 8); })},
        {"name without a terminator", changed([&](std::string& s) { s[second + 16 + 6] = 'x'; })},
        {"more entries than the directory holds", changed([](std::string& s) { put32(s, 12, 3); })},
        {"directory past the end of the file", changed([](std::string& s) { put32(s, 8, 0xfffffff0); })},
        {"member past the end of the file",
         changed([&](std::string& s) { put32(s, second + 12, uint32_t(s.size() - 1)); })},
        {"member offset wrapping around", changed([&](std::string& s) { put32(s, second + 12, 0xffffffff); })},
        {"size no stream can inflate to", changed([&](std::string& s) { put32(s, second + 4, 0x7fffffff); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        EXPECT_FATAL(qar_c("test.qar"), "QAR", "test.qar", "Invalid archive!");
    }
}

TEST_F(qar_test, a_member_too_large_to_load_is_refused_by_size)
{
    // Enough packed bytes that the claimed size is not impossible, only beyond what a load can hold.
    std::string bytes = archive_bytes({{"huge", random_bytes(2200000, 256), true}});
    // This is 2147483648, one more than an int32_t size can hold. At about 1032 to 1, 2.2 million
    // packed bytes could inflate to some 2.27 billion, so the archive opens and only asking for
    // the member fails.
    put32(bytes, 16 + 4, 0x80000000u);
    write(bytes);
    qar_c archive("test.qar");
    EXPECT_FATAL(archive.size("huge"), "QAR", "huge", "File too large!");
    EXPECT_FATAL(load("huge"), "QAR", "huge", "File too large!");
}
