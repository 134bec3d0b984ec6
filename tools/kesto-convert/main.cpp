// kesto-convert: turns a model from today's tools, or an old LightWave object with polygons of four
// or more points, into a triangulated LightWave object the engine loads; or a scene with its
// animation into a LightWave scene with its objects.
#include "core/error.h"
#include "fshell/llfile.h"
#include "tools/kesto-convert/lwob_triangulator.h"
#include "tools/kesto-convert/model_converter.h"
#include "tools/kesto-convert/object_output.h"
#include "tools/kesto-convert/scene_converter.h"
#include "tools/program_info.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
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
    "  kesto-convert [--camera NAME] [--animation NAME] IN OUT.lws\n"
    "                             a scene with its hierarchy, animation, camera and lights into\n"
    "                             a LightWave scene, with one LightWave object per node with\n"
    "                             meshes written beside it\n"
    "  kesto-convert --help | --version\n";

int usage() { return bad_usage(usage_text); }

// Takes the size from the position at the end of the file, then reads everything in one call; a
// short read is fatal, so callers get the full content.
std::vector<uint8_t> read_file(const char* name)
{
    illfile_c in(name);
    const int64_t size = in.seek(0, llfile_c::from_end);
    // Without going back, the read would start at the end and find nothing.
    in.seek(0, llfile_c::from_start);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (in.read(bytes.data(), size) != size)
        ::fatal("CONVERT", name, "Unable to read file!");
    return bytes;
}

// Converts a single model into one object, held in memory until the conversion has succeeded. A
// fatal report on the way leaves before write_object is reached.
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
        // This converter opens the file again by name; the bytes read above only served to choose
        // the branch.
        model_converter_c converter(in_name);
        object = converter.convert();
        // The counts are complete only after convert(), which fills in points and surfaces as its
        // last step.
        summary = converter.summary();
    }
    write_object(in_name, out_name, object);
    std::printf("%s: %u points, %u triangles, %u lines, %u surfaces\n", out_name, summary.points, summary.triangles,
                summary.lines, summary.surfaces);
    if (summary.dropped)
        std::printf("%u polygons without area or of fewer than two points left out\n", summary.dropped);
    if (summary.rough)
        std::printf("%u polygons crossing themselves or too intricate cut into triangles that may overlap\n",
                    summary.rough);
    return 0;
}

// Everything is converted before anything is written, so a failure leaves no half scene behind.
int run_scene(const char* in_name, const char* out_name, const scene_options_s& options)
{
    scene_converter_c converter(in_name, options);
    // Fills the object files, the scene text and the summary used below, so it has to run first.
    converter.convert();
    const std::string out(out_name);
    // The objects go into the folder of the scene file: "out/a.lws" gives "out/", and "a.lws"
    // gives an empty prefix, the current folder.
    const std::string dir = out.find('/') == std::string::npos ? std::string() : out.substr(0, out.rfind('/') + 1);
    for (const object_file_s& file : converter.object_files())
        write_object(in_name, (dir + file.name).c_str(), file.bytes);
    // The scene goes last, so that it appears only once every object it names is in place.
    write_whole(out_name, converter.scene_text().data(), converter.scene_text().size());
    std::printf("%s: %s\n", out_name, converter.summary().c_str());
    return 0;
}

bool is_scene_name(const char* name)
{
    const size_t length = std::strlen(name);
    // The name needs something before the ending: "a.LWS" is a scene, ".lws" alone is not.
    return length > 4 && strcasecmp(name + length - 4, ".lws") == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // A negative answer means that neither help nor version was asked for, and the run goes on.
    if (const int answered = answer_help_or_version(argc, argv, "kesto-convert", usage_text); answered >= 0)
        return answered;
    scene_options_s options;
    int first = 1;
    // Options come in pairs before the file names. With "--camera Cam in.glb out.lws" argc is 5
    // and first goes from 1 to 3, leaving two names. An option without a value after it ends the
    // loop and fails the count below. When an option is repeated, the last value wins.
    for (; first + 1 < argc && argv[first][0] == '-' && argv[first][1] == '-'; first += 2) {
        if (std::strcmp(argv[first], "--camera") == 0)
            options.camera = argv[first + 1];
        else if (std::strcmp(argv[first], "--animation") == 0)
            options.animation = argv[first + 1];
        else
            return usage();
    }
    if (argc - first != 2)
        return usage();
    const bool scene = is_scene_name(argv[first + 1]);
    // Camera and animation mean nothing for a single object, so they are refused rather than
    // silently ignored.
    if (!scene && (!options.camera.empty() || !options.animation.empty()))
        return usage();
    // Throwing instead of exiting on the spot runs the destructors on the way to main, among them
    // the one that removes a partly written output file.
    set_fatal_handler([] { throw fatal_unwind_s{}; });
    try {
        return scene ? run_scene(argv[first], argv[first + 1], options) : run(argv[first], argv[first + 1]);
    } catch (const fatal_unwind_s&) {
        return 1;
    }
}
