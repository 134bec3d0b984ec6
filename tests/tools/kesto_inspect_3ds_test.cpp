// kesto-inspect object on the shared 3D Studio files: the meshes, faces and lights it reports, against
// a count of the files' own chunks made here without the engine.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

// What a walk of the chunks finds: triangle objects with faces, all their faces, lights, and the
// picture names the materials' maps give.
struct chunk_count_s {
    int meshes = 0;
    int faces = 0;
    int lights = 0;
    std::set<std::string> pictures;
};

class chunk_walker_c {
public:
    explicit chunk_walker_c(const std::string& bytes_) : bytes(bytes_) {}

    chunk_count_s count()
    {
        walk(0, bytes.size(), 0);
        return result;
    }

private:
    uint32_t u16(size_t at) const
    {
        return static_cast<uint8_t>(bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
    }
    uint32_t u32(size_t at) const { return u16(at) | u16(at + 2) << 16; }

    static bool is_map(uint32_t id)
    {
        for (const uint32_t map : {0xA200u, 0xA204u, 0xA210u, 0xA220u, 0xA230u, 0xA33Au, 0xA33Cu, 0xA340u, 0xA342u,
                                   0xA344u, 0xA346u, 0xA348u, 0xA34Au, 0xA34Cu, 0xA34Eu})
            if (id == map)
                return true;
        return false;
    }

    // The chunks from `begin` to `end`, inside a chunk of kind `parent`.
    void walk(size_t begin, size_t end, uint32_t parent)
    {
        size_t at = begin;
        while (at + 6 <= end) {
            const uint32_t id = u16(at);
            const uint32_t length = u32(at + 2);
            if (length < 6 || at + length > end)
                return;
            const size_t body = at + 6;
            const size_t stop = at + length;
            if (id == 0x4D4D || id == 0x3D3D || id == 0xAFFF || is_map(id)) {
                walk(body, stop, id);
            } else if (id == 0x4000) {
                // A named object: its name, then what it is.
                const size_t name_end = bytes.find('\0', body);
                walk(name_end + 1, stop, id);
            } else if (id == 0x4100) {
                faces_here = 0;
                points_here = 0;
                walk(body, stop, id);
                if (faces_here > 0 && points_here > 0) {
                    ++result.meshes;
                    result.faces += faces_here;
                }
            } else if (id == 0x4110 && parent == 0x4100) {
                points_here = static_cast<int>(u16(body));
            } else if (id == 0x4120 && parent == 0x4100) {
                faces_here = static_cast<int>(u16(body));
            } else if (id == 0x4600 && parent == 0x4000) {
                ++result.lights;
            } else if (id == 0xA300 && is_map(parent)) {
                result.pictures.insert(bytes.substr(body, bytes.find('\0', body) - body));
            }
            at = stop;
        }
    }

    const std::string& bytes;
    chunk_count_s result;
    int faces_here = 0;
    int points_here = 0;
};

int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(kesto_inspect_object, reports_the_meshes_faces_and_lights_of_the_shared_3d_studio_files)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    // The files' own pictures are mostly not among the shared files: any picture stands in for them,
    // since the engine knows pictures by their content.
    const std::string stand_in = read_whole_file(shared_test_data("3ds/test.png"));
    for (const char* name : {"CameraRollAnim.3ds", "RotatingCube.3DS", "cube_with_diffuse_texture.3DS",
                             "cubes_with_alpha.3DS", "test1.3ds"}) {
        SCOPED_TRACE(name);
        const std::string bytes = read_whole_file(shared_test_data(std::string("3ds/") + name));
        const chunk_count_s expected = chunk_walker_c(bytes).count();
        ASSERT_GT(expected.faces, 0);
        scratch_dir_c scratch;
        scratch.write(name, bytes);
        for (const std::string& picture : expected.pictures)
            scratch.write(picture, stand_in);

        const command_result_s run = run_command(std::string(KESTO_BINARY_DIR) + "/kesto-inspect object '" +
                                                 scratch.path().string() + "' '" + name + "' 2>&1");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind(std::string("SCENE \"") + name + "\"", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("\nFaces: " + std::to_string(expected.faces) + "\n"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("\nLights: " + std::to_string(expected.lights) + "\n"), std::string::npos)
            << run.output;
        EXPECT_EQ(occurrences(run.output, "\nMESH \""), expected.meshes) << run.output;
    }
}
