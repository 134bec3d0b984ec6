// Tokenising a large demo script against the cheapest possible pass over the same bytes: a memchr
// split into lines. Reports MB/s for both and their ratio, and the split with each line copied, the
// least a reader of NUL-ended tokens does, to tell what the reader spends on each token beyond it.
// Also the reader's byte classifier run line by line against the same classifier over the whole file
// in blocks, as the reader's window takes it.
#include "demo/script.h"
#include "bench/ratio_reporter.h"
#include "demo/line_masks.h"
#include "fshell/fsfile.h"
#include "fshell/push_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr size_t script_bytes = 20u << 20;

// Typical demo commands: objects, events with named parameters, braces, quotes, comments, waits.
std::string make_script()
{
    static const char* const lines[] = {
        "AddObject Renderer GL_RENDERER WIDTH=640 HEIGHT=480 COLOR_BITS=32 PACKING=OPTIMAL\n",
        "Renderer.AddObject Intro SCENE scenes\\intro.scn\n",
        "Renderer.Intro.AddEvent Play PLAY START=0 END=30 ; the opening\n",
        "Renderer.AddEvent FadeIn FADE_IN START=0 END=2 COLOR={0 0 0}\n",
        "Renderer.AddEvent Flash FLASH TIME=12.5 DELAY=0.25 COLOR=\"1 1 1\" // white\n",
        "Sound.Music.AddEvent Play PLAY START=0 END=180 FILE=music/theme.mp3\n",
        "WaitFor 12.5\n",
        "\n",
        "; a comment line between parts\n",
    };
    std::string text = "DEMO\n";
    for (size_t i = 0; text.size() < script_bytes; ++i)
        text += lines[i % (sizeof lines / sizeof lines[0])];
    return text;
}

struct loaded_script_s {
    loaded_script_s()
    {
        const std::string text = make_script();
        const auto path = std::filesystem::temp_directory_path() / "kesto-bench-script.dem";
        std::ofstream(path, std::ios::binary) << text;
        set_dir(path.parent_path().string().c_str());
        file = std::make_unique<ifsfile_c>(path.filename().string().c_str());
        set_dir("");
        std::filesystem::remove(path);
    }
    std::unique_ptr<ifsfile_c> file;
};

const ifsfile_c& loaded()
{
    static loaded_script_s script;
    return *script.file;
}

void tokenise_script(benchmark::State& state)
{
    const ifsfile_c& file = loaded();
    size_t commands = 0;
    for (auto _ : state) {
        script_c script(file);
        while (const char* name = script.read_command()) {
            benchmark::DoNotOptimize(name);
            ++commands;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
    state.counters["commands"] = static_cast<double>(commands) / static_cast<double>(state.iterations());
}

size_t count_tokens()
{
    script_c script(loaded());
    size_t tokens = 0;
    while (script.read_command())
        tokens += script.token_count;
    return tokens;
}

// Calls `on_line` with each line's first byte and its end (its line feed, or the file's end), the
// lines found by memchr.
template <typename F> void split_lines(const ifsfile_c& file, F on_line)
{
    const unsigned char* p = file.data;
    const unsigned char* const end = file.data + file.size;
    while (p < end) {
        const void* feed = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const unsigned char* const stop = feed ? static_cast<const unsigned char*>(feed) : end;
        on_line(p, stop);
        p = stop + 1;
    }
}

void memchr_line_split(benchmark::State& state)
{
    const ifsfile_c& file = loaded();
    for (auto _ : state) {
        size_t lines = 0;
        split_lines(file, [&](const unsigned char*, const unsigned char*) { ++lines; });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

// The least a reader that hands out NUL-ended tokens of a read-only file does: each line found and its
// bytes copied once, to be ended where its tokens end.
void split_and_copy_lines(benchmark::State& state)
{
    const ifsfile_c& file = loaded();
    char line[script_c::line_capacity + 1];
    for (auto _ : state)
        split_lines(file, [&](const unsigned char* from, const unsigned char* stop) {
            const size_t length = std::min<size_t>(static_cast<size_t>(stop - from), script_c::line_capacity);
            std::memcpy(line, from, length);
            line[length] = '\0';
            benchmark::DoNotOptimize(line);
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

// Each line classified on its own, from its first byte to its line feed.
void classify_line_by_line(benchmark::State& state)
{
    const ifsfile_c& file = loaded();
    line_masks_s masks;
    for (auto _ : state) {
        const char* p = reinterpret_cast<const char*>(file.data);
        const char* const end = p + file.size;
        while (p < end) {
            p += classify_line(p, end, end, true, masks) + 1;
            benchmark::DoNotOptimize(masks.word[0].spaces);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

// The whole file classified once, as many words at a time as a line's masks hold.
void classify_in_blocks(benchmark::State& state)
{
    const ifsfile_c& file = loaded();
    line_masks_s masks;
    constexpr size_t block = line_masks_s::max_words * 64;
    for (auto _ : state) {
        const char* p = reinterpret_cast<const char*>(file.data);
        const char* const end = p + file.size;
        for (; p < end; p += block) {
            classify_line(p, end - p < ptrdiff_t{block} ? end : p + block, end, false, masks);
            benchmark::DoNotOptimize(masks.word[0].spaces);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}

BENCHMARK(tokenise_script)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(memchr_line_split)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(split_and_copy_lines)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(classify_line_by_line)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(classify_in_blocks)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tokenise = reporter.fastest["tokenise_script"];
    const double split = reporter.fastest["memchr_line_split"];
    std::printf("\ntokenising a %zu MB demo script against a memchr line split of the same bytes\n",
                script_bytes >> 20);
    if (tokenise > 0 && split > 0)
        std::printf("throughput ratio tokenising / memchr split: %.3f (fastest of 5: %.1f ms against %.1f ms)\n",
                    split / tokenise, tokenise, split);
    else
        std::printf("no ratio: %s\n", reporter.why_no_figure({"tokenise_script", "memchr_line_split"}).c_str());
    const double copy = reporter.fastest["split_and_copy_lines"];
    const double tokens = static_cast<double>(count_tokens());
    if (copy > 0 && split > 0 && tokenise > 0 && tokens > 0)
        std::printf("the split with each line copied: ratio %.3f against the split alone (%.1f ms); the reader's "
                    "time beyond it: %.2f ns for each of %.0f tokens\n",
                    split / copy, copy, (tokenise - copy) * 1e6 / tokens, tokens);
    else
        std::printf("no ratio: %s\n",
                    reporter.why_no_figure({"split_and_copy_lines", "memchr_line_split", "tokenise_script"}).c_str());
    const double by_line = reporter.fastest["classify_line_by_line"];
    const double in_blocks = reporter.fastest["classify_in_blocks"];
    if (by_line > 0 && in_blocks > 0)
        std::printf("time ratio classifying line by line / the whole file in blocks: %.2f (fastest of 5: %.2f ms "
                    "against %.2f ms)\n",
                    by_line / in_blocks, by_line, in_blocks);
    else
        std::printf("no ratio: %s\n", reporter.why_no_figure({"classify_line_by_line", "classify_in_blocks"}).c_str());
    benchmark::Shutdown();
    return 0;
}
