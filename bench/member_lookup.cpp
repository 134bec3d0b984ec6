// Finding a member by name in an archive of 4096 members (the size of each, through qar_c::size, in
// a name spelled in other letter case), against a std::unordered_map of the folded names, in the same
// run.
#include "bench/ratio_reporter.h"
#include "fshell/llfile.h"
#include "fshell/qar.h"
#include "fshell/qar_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr int member_count = 4096;

struct fixture_s {
    std::string path;
    std::vector<std::string> names;  // in the order they are looked up, in capitals
    std::unordered_map<std::string, uint32_t> folded;

    fixture_s()
    {
        std::vector<std::string> stored;
        // The directory number repeats after 16 names while the object number is unique, so i = 17
        // gives data\scene1\object17.lwo and no two names are equal.
        for (int i = 0; i < member_count; ++i)
            stored.push_back("data\\scene" + std::to_string(i % 16) + "\\object" + std::to_string(i) + ".lwo");
        // mkstemp writes the chosen name over the X's, so this has to be a writable array. Its
        // descriptor is closed at once because just the name is needed.
        char temp[] = "/tmp/kesto-bench-XXXXXX";
        ::close(mkstemp(temp));
        path = temp;
        {
            // The inner block ends the writer and then the file before a benchmark opens the
            // archive by its path.
            ollfile_c out(path.c_str());
            qar_writer_c writer(out, stored);
            for (int i = 0; i < member_count; ++i)
                writer.add("x", 1);
            writer.finish();
        }
        for (const std::string& name : stored) {
            // Keys go through the same folding as the lookups do, which is how a name in capitals
            // finds the entry made from its stored spelling.
            folded.emplace(folded_member_name(name.c_str()), 1u);
            std::string upper = name;
            // The cast matters because std::toupper is undefined for a negative char.
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            names.push_back(upper);
        }
        // Shuffling breaks the link between lookup order and storage order, and the fixed seed
        // keeps the order the same from run to run. Both benchmarks walk this one list.
        std::shuffle(names.begin(), names.end(), std::mt19937(2024));
    }
    ~fixture_s() { std::remove(path.c_str()); }
};

fixture_s& fixture()
{
    // Built on the first call, which main makes before the benchmarks start, so writing the
    // archive is not timed.
    static fixture_s made;
    return made;
}

void qar_member_size(benchmark::State& state)
{
    fixture_s& f = fixture();
    qar_c archive(f.path.c_str());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(archive.size(f.names[i].c_str()));
        i = (i + 1) % f.names.size();
    }
}

void unordered_map_of_folded_names(benchmark::State& state)
{
    fixture_s& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        // Folding the name is part of the timed work here, since the archive is also handed the
        // unfolded spelling.
        benchmark::DoNotOptimize(f.folded.find(folded_member_name(f.names[i].c_str())));
        i = (i + 1) % f.names.size();
    }
}

}  // namespace

BENCHMARK(qar_member_size)->Unit(benchmark::kNanosecond)->Repetitions(5)->UseRealTime();
BENCHMARK(unordered_map_of_folded_names)->Unit(benchmark::kNanosecond)->Repetitions(5)->UseRealTime();

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    fixture();
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double qar = reporter.fastest["qar_member_size"], map = reporter.fastest["unordered_map_of_folded_names"];
    std::printf("\nmember lookup among %d members against an unordered_map of the folded names\n", member_count);
    // Both times must be above zero, which also rules out dividing by zero.
    if (qar > 0 && map > 0)
        std::printf("time ratio qar_c / unordered_map: %.2f (fastest of 5: %.1f ns against %.1f ns)\n", qar / map, qar,
                    map);
    benchmark::Shutdown();
    return 0;
}
