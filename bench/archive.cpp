// Reading every member of a 64 MB archive of mixed compressible data through qar_c, against
// zlib's own uncompress of the same packed bytes from memory, in the same run.
#include "bench/ratio_reporter.h"
#include "fshell/llfile.h"
#include "fshell/qar.h"
#include "fshell/qar_writer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t total_size = 64u << 20;

// Four kinds of data as a show holds them, each deflating differently well.
std::string member_bytes(unsigned kind, size_t size, std::mt19937& random)
{
    std::string bytes;
    bytes.reserve(size);
    switch (kind) {
    case 0: {  // script-like text: words of a small vocabulary
        std::vector<std::string> words;
        for (int i = 0; i < 300; ++i) {
            std::string word;
            // Words are 2 to 9 letters long.
            for (unsigned n = 2 + random() % 8; n > 0; --n)
                word += char('a' + random() % 26);
            words.push_back(word);
        }
        // The last word may run past size; the resize after the switch cuts it back, as it does
        // for the other kinds, which also append whole units.
        while (bytes.size() < size)
            bytes += words[random() % words.size()] + (random() % 12 == 0 ? "\n" : " ");
        break;
    }
    case 1:  // sampled sound: a tone with noise, 16-bit
        for (size_t i = 0; bytes.size() < size; ++i) {
            // The tone stays within 12000 either way and the noise within -256 to 255, so the sum
            // fits a signed 16-bit sample, which is stored low byte first.
            const int sample = int(12000 * std::sin(i * 0.031)) + int(random() % 512) - 256;
            bytes += char(sample & 0xff);
            bytes += char(sample >> 8);
        }
        break;
    case 2:  // an image: smooth gradients with a little noise
        // The first term climbs from 0 to 255 over each 1024 bytes and the second adds one per
        // 4096 bytes. The sum can reach 255 + 63 + 3 = 321, which wraps to 65 in a byte.
        for (size_t i = 0; bytes.size() < size; ++i)
            bytes += char((i % 1024) / 4 + (i / 4096) % 64 + random() % 4);
        break;
    default:  // mesh data: repeated records with few distinct fields
        while (bytes.size() < size) {
            const uint32_t record[4] = {uint32_t(random() % 64), 0, 0x3f800000u, uint32_t(random() % 4)};
            bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        }
        break;
    }
    bytes.resize(size);
    return bytes;
}

// Writes the archive once, then reads it back so that the packed bytes of each member lie in
// memory for the zlib side. names, sizes and packed run parallel by index.
struct fixture_s {
    std::string path;
    std::vector<std::string> names;
    std::vector<std::string> packed;  // each member's bytes as they lie in the archive
    std::vector<uint32_t> sizes;
    size_t largest = 0;
    size_t packed_total = 0;

    fixture_s()
    {
        std::mt19937 random(2024);
        std::vector<std::string> members;
        // Sizes run from 256 KB to just under 2560 KB, and the last is trimmed to what is left.
        // They therefore add up to exactly total_size, which both benchmarks report as the bytes
        // handled per pass.
        for (size_t sum = 0; sum < total_size;) {
            const size_t size = std::min<size_t>(total_size - sum, (256u << 10) + random() % (2304u << 10));
            names.push_back("data\\member" + std::to_string(members.size()) + ".bin");
            // The member's index picks its kind, so the four kinds take turns.
            members.push_back(member_bytes(unsigned(members.size() % 4), size, random));
            sizes.push_back(uint32_t(size));
            largest = std::max(largest, size);
            sum += size;
        }
        char temp[] = "/tmp/kesto-bench-XXXXXX";
        // mkstemp replaces the X's in the array and creates the file. Only the name is wanted, so
        // the handle is closed at once.
        const int handle = mkstemp(temp);
        ::close(handle);
        path = temp;
        {
            // This scope ends the writer and its output file before the same path is opened for
            // reading. The writer gets the names up front, so the members must be added in that
            // same order.
            ollfile_c out(path.c_str());
            qar_writer_c writer(out, names);
            for (const std::string& member : members)
                writer.add(member.data(), member.size());
            writer.finish();
        }
        const qar_c archive(path.c_str());
        illfile_c raw(path.c_str());
        // The zlib loop unpacks packed[i] into sizes[i] bytes, so the entries must be visited in
        // the order the members were added.
        archive.for_each_entry([&](const qar_entry_s& entry) {
            std::string bytes(entry.packed_size, '\0');
            raw.seek(entry.offset, llfile_c::from_start);
            raw.read(bytes.data(), entry.packed_size);
            // Equal sizes are taken to mean a member stored as it is. uncompress would refuse such
            // bytes, so the run stops rather than compare unlike work.
            if (entry.packed_size == entry.size) {
                std::fprintf(stderr, "a member did not compress; the comparison needs every one packed\n");
                std::exit(1);
            }
            packed_total += bytes.size();
            packed.push_back(std::move(bytes));
            return true;
        });
    }
    ~fixture_s() { std::remove(path.c_str()); }
};

fixture_s& fixture()
{
    // Built on the first call and shared from then on; its destructor removes the archive when the
    // program ends.
    static fixture_s made;
    return made;
}

void through_qar(benchmark::State& state)
{
    fixture_s& f = fixture();
    // Opening the archive and allocating the buffer stay outside the timed loop. The buffer fits
    // the largest member, so it serves every read.
    qar_c archive(f.path.c_str());
    std::vector<unsigned char> buffer(f.largest);
    for (auto _ : state) {
        for (const std::string& name : f.names)
            benchmark::DoNotOptimize(archive.read(name.c_str(), buffer.data(), int32_t(buffer.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total_size));
}

void through_zlib_uncompress(benchmark::State& state)
{
    fixture_s& f = fixture();
    std::vector<unsigned char> buffer(f.largest);
    for (auto _ : state) {
        for (size_t i = 0; i < f.packed.size(); ++i) {
            // uncompress takes the room available in length and writes back the size produced, so
            // it is set anew for each member.
            uLongf length = f.sizes[i];
            if (uncompress(buffer.data(), &length, reinterpret_cast<const Bytef*>(f.packed[i].data()),
                           uLong(f.packed[i].size())) != Z_OK)
                state.SkipWithError("zlib refused a member");
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total_size));
}

}  // namespace

BENCHMARK(through_qar)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
BENCHMARK(through_zlib_uncompress)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Building the fixture here keeps the cost of making and packing 64 MB out of the first
    // benchmark's time.
    const fixture_s& f = fixture();
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double qar = reporter.fastest["through_qar"], zlib = reporter.fastest["through_zlib_uncompress"];
    std::printf("\nread through qar_c against zlib uncompress of the same members: %zu members, %.1f MB "
                "unpacked, %.1f MB packed\n",
                f.names.size(), total_size / 1048576.0, f.packed_total / 1048576.0);
    // Times are turned into a throughput ratio, so a figure above 1 means qar_c is the faster: 40
    // ms for it against 50 ms for zlib gives 1.25.
    if (qar > 0 && zlib > 0)
        std::printf("throughput ratio qar_c / zlib: %.3f (fastest of 5: %.1f ms against %.1f ms)\n", zlib / qar, qar,
                    zlib);
    else
        std::printf("no ratio: %s\n", reporter.why_no_figure({"through_qar", "through_zlib_uncompress"}).c_str());
    benchmark::Shutdown();
    return 0;
}
