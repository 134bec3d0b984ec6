/*
 * Writes RIFF WAVE files into a scratch directory and loads them by name, checking the samples and
 * format that come back or the fatal report. Odd and damaged layouts go through the in-memory
 * wave; the on-disk wave is tried with a file that changes between reads, since it opens the file
 * anew each time. The cache tests then follow use counts from get() and release() to the warning
 * left when a cache is destroyed with a wave in use.
 */
#include "audio/wave.h"
#include "audio/wave_cache.h"
#include "tests/audio/wav_bytes.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

struct wave_case_s {
    const char* what;
    std::string bytes;
    const char* message;  // the fatal report, or none when the file loads
    std::string samples;  // the sample bytes of a file that loads
};

const std::string fmt16 = chunk("fmt ", pcm_format(1, 8000, 8));

std::vector<wave_case_s> wave_cases()
{
    // The RIFF size of 12 covers only "WAVE" and the chunk header, so it stays inside the 30-byte
    // file and cannot be what fails. The chunk promises 16 bytes and the file ends after 10.
    std::string cut_format = "RIFF" + le32(12) + "WAVE" + "fmt " + le32(16) + std::string(10, '\1');
    // The last argument of riff() shifts the declared size: with -1 the last data byte lies past
    // the RIFF end but is in the file, so it loads; with 1 the RIFF end is one byte past the file,
    // which is fatal. Offset 16 is the first chunk's size field, after the 12-byte header and the
    // 4-byte id. Eleven bytes are one short of that header.
    return {
        {"a LIST chunk between, odd chunks padded", riff(fmt16 + chunk("LIST", "abc") + chunk("data", "xyz")), nullptr,
         "xyz"},
        {"data before fmt", riff(chunk("data", "ab") + fmt16), nullptr, "ab"},
        {"an empty data chunk gives way to a later one", riff(chunk("data", "") + fmt16 + chunk("data", "cd")), nullptr,
         "cd"},
        {"fmt then an empty data chunk", riff(fmt16 + chunk("data", "") + chunk("data", "ef")), nullptr, ""},
        {"a second data chunk is skipped", riff(chunk("data", "gh") + chunk("data", "ij") + fmt16), nullptr, "gh"},
        {"data beyond the RIFF end but in the file", riff(fmt16 + chunk("data", "kl"), -1), nullptr, "kl"},
        {"only fmt", riff(fmt16), "File does not contain any sample!", ""},
        {"only data", riff(chunk("data", "mn")), "File does not contain any sample!", ""},
        {"a chunk size that runs past everything", riff(chunk("JUNK", "") + fmt16).replace(16, 4, le32(0xffffffff)),
         "File does not contain any sample!", ""},
        {"RIFF size beyond the file", riff(fmt16 + chunk("data", "op"), 1), "Unexpected end of file!", ""},
        {"fmt shorter than 14 bytes", riff(chunk("fmt ", pcm_format(1, 8000, 8).substr(0, 12)) + chunk("data", "q")),
         "Unexpected end of file!", ""},
        {"fmt cut by the end of the file", cut_format, "Unexpected end of file!", ""},
        {"data chunk beyond the file", riff(fmt16 + "data" + le32(1000) + "rs"), "Unexpected end of file!", ""},
        {"not RIFF", "RIFX" + riff(fmt16).substr(4), "Unknown file format!", ""},
        {"not WAVE", riff(fmt16).replace(8, 4, "AVI "), "Unknown file format!", ""},
        {"eleven bytes", "RIFF" + le32(3) + "WAV", "Unknown file format!", ""},
        {"empty", "", "Unknown file format!", ""},
    };
}

class wave_file_test : public ::testing::Test {
protected:
    scratch_dir_c scratch;
    working_dir_c inside{scratch.path()};
};

}  // namespace

TEST_F(wave_file_test, riff_layouts)
{
    for (const wave_case_s& c : wave_cases()) {
        SCOPED_TRACE(c.what);
        scratch.write("case.wav", c.bytes);
        if (c.message) {
            EXPECT_FATAL(wave_in_memory_c("case.wav"), "AUDIO", "case.wav", c.message);
            continue;
        }
        wave_in_memory_c wave("case.wav");
        ASSERT_EQ(wave.size(), c.samples.size());
        EXPECT_EQ(wave.memory_used(), c.samples.size());
        std::string bytes(wave.size(), '\0');
        EXPECT_EQ(wave.read(bytes.data()), c.samples.size());
        EXPECT_EQ(bytes, c.samples);
        EXPECT_EQ(wave.format(), wave_format_s::make_pcm(1, 8000, 8));
    }
}

TEST_F(wave_file_test, format_record_takes_what_the_chunk_has)
{
    // 16 bytes: no extra size. 18 bytes: the extra size as written. Longer: the first 18 only.
    scratch.write("short.wav", riff(chunk("fmt ", pcm_format(2, 22050, 16)) + chunk("data", "abcd")));
    // The body has 22 bytes: 16 of format, an extra size of 7, and 4 bytes that must not reach the
    // record. The 7 is kept as written although only 4 bytes follow it.
    scratch.write("long.wav", riff(chunk("fmt ", pcm_format(2, 22050, 16) + le16(7) + "xyzw") + chunk("data", "ab")));
    EXPECT_EQ(wave_in_memory_c("short.wav").format(), wave_format_s::make_pcm(2, 22050, 16));
    wave_format_s expected = wave_format_s::make_pcm(2, 22050, 16);
    expected.extra_size = 7;
    EXPECT_EQ(wave_in_memory_c("long.wav").format(), expected);
}

TEST_F(wave_file_test, on_disk_wave_reads_its_file_again_and_never_more_than_its_size)
{
    scratch.write("boom.wav", pcm_wav(1, 8000, 8, "1234"));
    wave_on_disk_c wave("boom.wav");
    EXPECT_EQ(wave.size(), 4u);
    EXPECT_EQ(wave.memory_used(), 0u);

    char bytes[8] = {};
    scratch.write("boom.wav", pcm_wav(1, 8000, 8, "56"));
    // The size was fixed at 4 on construction; a file that shrank gives only its 2 bytes, and one
    // that grew is cut at 4.
    EXPECT_EQ(wave.read(bytes), 2u);
    EXPECT_EQ(std::string(bytes, 2), "56");

    scratch.write("boom.wav", pcm_wav(1, 8000, 8, "abcdefgh"));
    EXPECT_EQ(wave.read(bytes), 4u);
    EXPECT_EQ(std::string(bytes, 8), std::string("abcd") + std::string(4, '\0'));

    scratch.write("boom.wav", "not a wave at all");
    // A file that is no longer RIFF reads as 0 bytes, whereas a RIFF file without samples is
    // fatal.
    EXPECT_EQ(wave.read(bytes), 0u);

    scratch.write("boom.wav", riff(fmt16));
    EXPECT_FATAL(wave.read(bytes), "AUDIO", "boom.wav", "File does not contain any sample!");
}

TEST_F(wave_file_test, an_empty_data_chunk_reads_into_no_buffer)
{
    // A vector of no samples has no storage: reading nothing into it must not touch it.
    scratch.write("empty.wav", read_whole_file(test_data("audio/empty-data.wav")));
    std::vector<unsigned char> none;
    wave_in_memory_c in_memory("empty.wav");
    none.resize(in_memory.size());
    EXPECT_EQ(in_memory.read(none.data()), 0u);
    wave_on_disk_c on_disk("empty.wav");
    none.resize(on_disk.size());
    EXPECT_EQ(on_disk.read(none.data()), 0u);
}

TEST_F(wave_file_test, real_speaker_test_files)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    for (const char* name : {"Front_Left.wav", "Noise.wav"}) {
        SCOPED_TRACE(name);
        const std::string file = read_whole_file(shared_test_data(std::string("wav/") + name));
        scratch.write(name, file);
        wave_in_memory_c wave(name);
        // Both have the canonical 44-byte header: "fmt " of 16 bytes, then "data" to the end.
        EXPECT_EQ(wave.format(), wave_format_s::make_pcm(1, 48000, 16));
        // 12 bytes of RIFF header, 24 of "fmt " chunk and 8 of data chunk header make 44.
        ASSERT_EQ(wave.size(), file.size() - 44);
        std::string samples(wave.size(), '\0');
        wave.read(samples.data());
        EXPECT_EQ(samples, file.substr(44));
    }
}

TEST_F(wave_file_test, cache_shares_one_wave_per_name_and_counts_uses)
{
    scratch.write("Boom.wav", pcm_wav(1, 22050, 16, std::string(2048, '\1')));
    scratch.write("hiss.wav", pcm_wav(2, 44100, 8, std::string(4096, '\2')));
    std::string warnings;
    // The string catches the warnings, including those of the cache's destructor, which is why the
    // output is reset only after the inner block.
    set_warning_output(&warnings, nullptr, nullptr);
    {
        wave_cache_c cache(true);
        wave_c& boom = cache.get("Boom.wav");
        // The file layer finds the same file under either spelling only on a case-blind disk, so the
        // second request must never reach it.
        scratch.write("Boom.wav", "gone");
        // The file now holds "gone", which is no wave, so a second load could not succeed; the
        // same address shows that the lookup ignores letter case.
        EXPECT_EQ(&cache.get("boom.wav"), &boom);
        {
            wave_ref hiss(cache, "hiss.wav");
            EXPECT_EQ(hiss->size(), 4096u);
            std::ostringstream dump;
            cache.dump_cache(dump);
            // 2048 and 4096 bytes add up to 6 kB. "Boom.wav" has two uses from the two get() calls
            // and is listed as first spelled; the wave_ref holds the one use of "hiss.wav" until
            // its scope ends.
            EXPECT_EQ(dump.str(), "Wave Cache: 6 kB, 2 sample(s)\n"
                                  "\"Boom.wav\", 1/22050/16, 2 kB, 2 hit(s)\n"
                                  "\"hiss.wav\", 2/44100/8, 4 kB, 1 hit(s)\n");
        }
        cache.release(boom);
        wave_in_memory_c stranger("hiss.wav");
        // This wave was loaded from the same file as a cached one but is not the cache's own
        // object, so release() warns instead of accepting it by name.
        cache.release(stranger);
        EXPECT_EQ(warnings, format_report_line(false, "AUDIO", nullptr, "Wave cache failure!"));
        warnings.clear();
        // "Boom.wav" still has one use, "hiss.wav" none: one warning.
    }
    set_warning_output(nullptr, nullptr, nullptr);
    EXPECT_EQ(warnings, format_report_line(false, "AUDIO", "Boom.wav", "Couldn't free cache - wave in use!"));
}

TEST_F(wave_file_test, on_disk_cache_keeps_no_samples)
{
    scratch.write("a.wav", pcm_wav(1, 8000, 8, std::string(3000, '\3')));
    wave_cache_c cache(false);
    // Declared after the cache so that its use is given back before the cache is destroyed.
    wave_ref a(cache, "a.wav");
    EXPECT_EQ(a->memory_used(), 0u);
    EXPECT_EQ(cache.wave_memory_used(), 0u);
    EXPECT_FATAL(cache.get("missing.wav"), "FSHELL", "missing.wav", "File does not exist!");
}
