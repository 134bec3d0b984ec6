// Picture loading through image_c::read against libpng and libjpeg decoding the same bytes
// directly, for every shared test picture; and the bicubic halving of 1024 x 1024 against a plain
// copy of the same picture. Prints the time ratios.
#include "render/image/image.h"
#include "bench/shared_test_data.h"
#include "core/error.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

namespace fs = std::filesystem;

// One picture file held in memory. The flag picks the direct decoder, while the reporter tells the
// format from the extension in the name, so the name must keep it.
struct picture_file_s {
    std::string name;
    std::string bytes;
    bool png;
};

// Reads each file whole, so that no benchmark touches the disk. A missing folder is passed over,
// and with neither folder present the list is empty.
std::vector<picture_file_s> shared_pictures()
{
    std::vector<picture_file_s> files;
    const fs::path root = shared_test_data_dir();
    for (const char* folder : {"png", "jpeg"}) {
        if (!fs::is_directory(root / folder))
            continue;
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            // 12-bit samples are refused by an 8-bit libjpeg: nothing to time.
            if ((ext != ".png" && ext != ".jpg") || entry.path().filename() == "monkey12.jpg")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files.push_back({entry.path().filename().string(), bytes.str(), ext == ".png"});
        }
    }
    // Directory order is unspecified; sorting by name registers the benchmarks in the same order
    // every time.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

// libpng directly: the same transforms the library applies for depth 0.
struct png_memory_s {
    // Borrowed from the caller, which must keep the bytes until decoding ends.
    const std::string* bytes;
    size_t offset;
};

void png_memory_read(png_structp png, png_bytep out, size_t count)
{
    // libpng expects exactly count bytes or an error. offset never passes the size, so the
    // subtraction cannot wrap, and png_error does not return: it jumps to the setjmp point in
    // libpng_decode.
    png_memory_s& m = *static_cast<png_memory_s*>(png_get_io_ptr(png));
    if (m.bytes->size() - m.offset < count)
        png_error(png, "short");
    std::memcpy(out, m.bytes->data() + m.offset, count);
    m.offset += count;
}

void libpng_decode(const std::string& bytes, std::vector<unsigned char>& pixels, std::vector<png_bytep>& rows)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_memory_s source{&bytes, 0};
    // A libpng error comes back here with a non-zero value, and both structs are freed. The
    // vectors belong to the caller, so the jump skips no vector's destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    // The read function must be in place before png_read_info, which takes the first bytes.
    png_set_read_fn(png, &source, png_memory_read);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    // Palette pictures become RGB, and grey of 1, 2 or 4 bits becomes 8 bits.
    if (type == PNG_COLOR_TYPE_PALETTE || (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8))
        png_set_expand(png);
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Samples of 16 bits are cut to 8; others are left alone.
    png_set_strip_16(png);
    png_set_interlace_handling(png);
    // Applies the transforms to the info, so it must follow them and precede the row size. An
    // opaque palette picture 100 pixels wide then reports 300 bytes a row instead of 100.
    png_read_update_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    pixels.resize(row_bytes * height);
    rows.resize(height);
    // libpng takes an array of row pointers. They point into one block, so they are set only after
    // pixels has its final size.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels.data() + y * row_bytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

void libjpeg_decode(const std::string& bytes, std::vector<unsigned char>& pixels, std::vector<JSAMPROW>& rows)
{
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr error;
    // The error handler must be set before the decompressor is created. The standard one ends the
    // process on a fatal error, so files libjpeg cannot decode have to be kept out of the list.
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    // The output size and component count are settled by jpeg_start_decompress, so they are read
    // after it.
    const size_t row_bytes = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    pixels.resize(row_bytes * cinfo.output_height);
    rows.resize(cinfo.output_height);
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y)
        rows[y] = pixels.data() + y * row_bytes;
    // One call may deliver fewer rows than asked for. It advances output_scanline by what it
    // delivered, so the next call carries on at that row.
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void read_through_library(benchmark::State& state, const picture_file_s* file)
{
    const auto* data = reinterpret_cast<const unsigned char*>(file->bytes.data());
    for (auto _ : state) {
        // The picture is made and destroyed within each pass, so its allocation and release are
        // part of the time.
        image_c image = image_c::read(file->name.c_str(), data, file->bytes.size(), 0);
        benchmark::DoNotOptimize(image.pixels);
    }
}

void decode_directly(benchmark::State& state, const picture_file_s* file)
{
    std::vector<unsigned char> pixels;
    // libpng's and libjpeg's row pointers are both unsigned char*, so one vector suits either
    // decoder.
    std::vector<unsigned char*> rows;
    for (auto _ : state) {
        // Fresh buffers every time, as the library allocates its picture every time.
        pixels = {};
        rows = {};
        if (file->png)
            libpng_decode(file->bytes, pixels, rows);
        else
            libjpeg_decode(file->bytes, pixels, rows);
        benchmark::DoNotOptimize(pixels.data());
    }
}

constexpr int32_t resize_from = 1024;
constexpr int32_t resize_to = 512;

// Fills every byte, not every pixel, with a repeatable pattern, cut to 8 bits. Byte 100 of row 10
// is (700 + 30) ^ 6 = 732, stored as 220.
image_c gradient_picture(int32_t depth)
{
    image_c image(resize_from, resize_from, depth);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t i = 0; i < image.width * image.bytes_per_pixel(); ++i)
            image.row(y)[i] = static_cast<unsigned char>((i * 7 + y * 3) ^ (i >> 4));
    return image;
}

void bicubic_halving(benchmark::State& state)
{
    // The benchmark's argument is the depth. The source is made before timing, and the destination
    // takes its depth from it.
    const image_c source = gradient_picture(static_cast<int32_t>(state.range(0)));
    image_c destination(resize_to, resize_to, source.depth);
    for (auto _ : state) {
        destination.resample_from(source, -0.5f);
        benchmark::DoNotOptimize(destination.pixels);
    }
    // Counts pixels produced, not read: 512 * 512 = 262144 per pass, shown in millions per second.
    state.counters["dst_MPix/s"] = benchmark::Counter(
        static_cast<double>(resize_to) * resize_to * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void plain_copy(benchmark::State& state)
{
    const image_c source = gradient_picture(static_cast<int32_t>(state.range(0)));
    // Copies the full 1024 x 1024 source, so the printed ratio sets the halving against moving all
    // of its input once.
    image_c destination(resize_from, resize_from, source.depth);
    for (auto _ : state) {
        destination.copy_from(source);
        benchmark::DoNotOptimize(destination.pixels);
    }
}

// Prints each pair's ratio of processor time after all have run, from the medians of the repetitions.
class ratio_reporter_c : public benchmark::ConsoleReporter {
public:
    explicit ratio_reporter_c(bool pictures) : have_pictures(pictures) {}

    // Called by the library as results come in. The normal console table is still printed, and the
    // medians are set aside for Finalize.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                seconds[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Index 0 gathers PNG and index 1 JPEG; the bool jpeg serves as the index.
        double ours[2] = {}, theirs[2] = {};
        if (have_pictures)
            std::puts(
                "\nimage_c::read time / direct libpng or libjpeg decoding time of the same bytes (goal: at most 1.1):");
        else
            std::printf("\nimage_c::read against direct libpng and libjpeg decoding: skipped, shared test data "
                        "absent (no pictures in %s)\n",
                        shared_test_data_dir().string().c_str());
        for (const auto& [name, time] : seconds) {
            if (name.rfind("read/", 0) != 0)
                continue;
            // Dropping the five characters of "read/" leaves the file name, under which the direct
            // decoder's time is stored too.
            const std::string file = name.substr(5);
            const double direct = seconds["direct/" + file];
            const bool jpeg = file.ends_with(".jpg");
            ours[jpeg] += time;
            theirs[jpeg] += direct;
            std::printf("  %-16s %.3f\n", file.c_str(), time / direct);
        }
        // These are ratios of summed times, so slow, large pictures weigh more than small ones. A
        // format with no files has a sum of 0 and is left out.
        for (int jpeg = 0; jpeg < 2; ++jpeg)
            if (theirs[jpeg] > 0)
                std::printf("  all %s files: %.3f\n", jpeg ? "JPEG" : "PNG", ours[jpeg] / theirs[jpeg]);
        std::printf("bicubic %dx%d to %dx%d: time / copying the %dx%d source:", resize_from, resize_from, resize_to,
                    resize_to, resize_from, resize_from);
        // The depths must be those registered in main, since the keys are built from them.
        for (const int depth : {8, -24, -32})
            std::printf("  depth %d %.1f", depth,
                        seconds["bicubic_halving/" + std::to_string(depth)] /
                            seconds["plain_copy/" + std::to_string(depth)]);
        std::puts("");
    }

private:
    const bool have_pictures;
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv)
{
    // The machine is shared: medians of a few repetitions steady the ratios.
    constexpr int repetitions = 5;
    set_warning_output(nullptr, nullptr, nullptr);
    // Each benchmark holds a pointer to its file, so the list must live through the run and stay
    // unchanged once registration begins.
    static const std::vector<picture_file_s> files = shared_pictures();
    for (const picture_file_s& file : files) {
        // The prefixes read/ and direct/ pair the two times of a file in the reporter. Only
        // aggregates are reported, which include the median it needs.
        benchmark::RegisterBenchmark(("read/" + file.name).c_str(), read_through_library, &file)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly();
        benchmark::RegisterBenchmark(("direct/" + file.name).c_str(), decode_directly, &file)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly();
    }
    // Halving and copying are registered for the same depths, so each halving has a copy to be
    // divided by.
    for (const int depth : {8, -24, -32}) {
        benchmark::RegisterBenchmark("bicubic_halving", bicubic_halving)
            ->Arg(depth)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly();
        benchmark::RegisterBenchmark("plain_copy", plain_copy)
            ->Arg(depth)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly();
    }
    benchmark::Initialize(&argc, argv);
    // The reporter learns whether there were pictures, so that it can say why their ratios are
    // absent.
    ratio_reporter_c reporter(!files.empty());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
