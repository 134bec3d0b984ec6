// kesto-convert: turns a model from today's tools, or an old LightWave object with polygons of four
// or more points, into a triangulated LightWave object the engine loads.
#include "core/error.h"
#include "fshell/llfile.h"
#include "tools/kesto-convert/lwob_triangulator.h"
#include "tools/kesto-convert/model_converter.h"
#include "tools/program_info.h"

#include <cstdio>
#include <vector>

namespace {

// A fatal report unwinds to main, so that nothing is written; the reporting layer prints the report
// as the process exits.
struct fatal_unwind_s {};

constexpr const char* usage_text =
    "usage:\n"
    "  kesto-convert IN OUT.lwo   any model the Open Asset Import Library reads (OBJ, glTF, PLY,\n"
    "                             STL, FBX, 3DS, LightWave 6), or an old LightWave object with\n"
    "                             polygons of four or more points, into a triangulated LightWave\n"
    "                             object\n"
    "  kesto-convert --help | --version\n";

int usage() { return bad_usage(usage_text); }

std::vector<uint8_t> read_file(const char* name)
{
    illfile_c in(name);
    const int64_t size = in.seek(0, llfile_c::from_end);
    in.seek(0, llfile_c::from_start);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (in.read(bytes.data(), size) != size)
        ::fatal("CONVERT", name, "Unable to read file!");
    return bytes;
}

int run(const char* in_name, const char* out_name)
{
    const std::vector<uint8_t> input = read_file(in_name);
    std::vector<uint8_t> object;
    conversion_summary_s summary;
    // The file's content decides, never its name.
    if (lwob_triangulator_c::detect(input.data(), input.size())) {
        lwob_triangulator_c triangulator(in_name, input.data(), input.size());
        object = triangulator.convert();
        summary = triangulator.summary();
    } else {
        model_converter_c converter(in_name);
        object = converter.convert();
        summary = converter.summary();
    }
    ollfile_c out(out_name);
    out.write(object.data(), static_cast<int64_t>(object.size()));
    out.close();
    std::printf("%s: %u points, %u triangles, %u lines, %u surfaces\n", out_name, summary.points, summary.triangles,
                summary.lines, summary.surfaces);
    if (summary.dropped)
        std::printf("%u polygons without area or of fewer than two points left out\n", summary.dropped);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const int answered = answer_help_or_version(argc, argv, "kesto-convert", usage_text); answered >= 0)
        return answered;
    if (argc != 3)
        return usage();
    set_fatal_handler([] { throw fatal_unwind_s{}; });
    try {
        return run(argv[1], argv[2]);
    } catch (const fatal_unwind_s&) {
        return 1;
    }
}
