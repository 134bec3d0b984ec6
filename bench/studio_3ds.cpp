// Importing the largest shared 3D Studio file through the engine's importer (meshes, normals,
// elements; no texture cache) against the Open Asset Import Library reading the same bytes with its
// 3DS reader and no post-processing. Prints the time ratio (goal: below 0.5).
#include "assets/import_3ds.h"
#include "assets/import_target.h"
#include "bench/ratio_reporter.h"
#include "bench/shared_test_data.h"
#include "render/static_map.h"
#include "scene/light.h"
#include "scene/object.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A 3D Studio file held whole in memory, so the timed loops parse bytes and never wait on the
// disk. Empty `bytes` means no file was found, which is what main tests.
struct model_file_s {
    std::string name;
    std::string bytes;
};

// The largest 3D Studio file of the shared test data; none when the folder is absent.
model_file_s largest_file()
{
    model_file_s largest;
    const fs::path folder = shared_test_data_dir() / "3ds";
    // Iterating a folder that does not exist would throw, so its absence is turned into an empty
    // result first.
    if (!fs::is_directory(folder))
        return largest;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        // Lower-cased so that a name ending in .3DS matches too; the cast is needed because
        // tolower is undefined for negative char values.
        for (char& c : ext)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The bytes already held set the bar, so only a larger file is read. With sizes 40, 90 and
        // 90 the first two are read in turn and the last is passed over; an empty file never beats
        // the initial 0.
        if (ext != ".3ds" || entry.file_size() <= largest.bytes.size())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        largest = {entry.path().filename().string(), bytes.str()};
    }
    return largest;
}

// Owns the objects and lights the importer hands over, so they live until the iteration ends.
class scene_target_c : public import_target_i {
public:
    void add_object(std::unique_ptr<object_c> object) override { objects.push_back(std::move(object)); }
    void add_light(std::unique_ptr<light_c> light) override { lights.push_back(std::move(light)); }
    void add_light_flare(const char*, light_c&, std::unique_ptr<static_map_c>, float) override {}
    int32_t flare_size() const override { return 256; }

    std::vector<std::unique_ptr<object_c>> objects;
    std::vector<std::unique_ptr<light_c>> lights;
};

void import_3ds(benchmark::State& state, const model_file_s* file)
{
    const auto* data = reinterpret_cast<const unsigned char*>(file->bytes.data());
    for (auto _ : state) {
        // Made anew each time so objects don't pile up across iterations, and declared before the
        // importer so that it outlives it. Freeing both is part of the measured time.
        scene_target_c scene;
        import_3ds_c importer(file->name.c_str(), nullptr, scene);
        importer.read(data, file->bytes.size());
        benchmark::DoNotOptimize(scene.objects.data());
    }
}

void assimp_3ds(benchmark::State& state, const model_file_s* file)
{
    for (auto _ : state) {
        // A fresh importer each time, as the engine makes a fresh reader each time.
        Assimp::Importer importer;
        // Bytes in memory carry no file extension, so "3ds" is given as the format hint. The scene
        // belongs to the importer and is freed with it, inside the timed loop as on the other
        // side.
        const aiScene* scene = importer.ReadFileFromMemory(file->bytes.data(), file->bytes.size(), 0, "3ds");
        if (!scene)
            state.SkipWithError(importer.GetErrorString());
        benchmark::DoNotOptimize(scene);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The registered benchmarks keep a pointer to this, so it must last until they have run.
    static const model_file_s file = largest_file();
    if (file.bytes.empty()) {
        std::printf("skipped, shared test data absent: no 3D Studio file in %s\n",
                    (shared_test_data_dir() / "3ds").string().c_str());
        // Absent data counts as a skip, not a failure.
        return 0;
    }
    benchmark::RegisterBenchmark("import_3ds", import_3ds, &file)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->UseRealTime();
    benchmark::RegisterBenchmark("assimp_3ds", assimp_3ds, &file)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(5)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    ratio_reporter_c reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looked up by the names registered above, which must stay the same in both places.
    const double ours = reporter.fastest["import_3ds"];
    const double theirs = reporter.fastest["assimp_3ds"];
    std::printf("\nimporting %s (%zu bytes) against the Open Asset Import Library's 3DS reader (no post-processing)\n",
                file.name.c_str(), file.bytes.size());
    // Both times must be positive before dividing: 400 us against 1000 us prints 0.400, which
    // meets the goal.
    if (ours > 0 && theirs > 0)
        std::printf("time ratio import_3ds / assimp: %.3f (goal: below 0.5; fastest of 5: %.1f us against %.1f us)\n",
                    ours / theirs, ours, theirs);
    benchmark::Shutdown();
    return 0;
}
