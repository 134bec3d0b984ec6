// tools/layers/check: the folder order holds in this repository, and an include against it is found
// wherever it is planted.
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path source_root = fs::path(KESTO_TEST_DATA).parent_path().parent_path();

// Runs the check over a tree of its own: a copy of the order and the checker, and one planted file.
command_result_s check_with(const std::string& file, const std::string& include)
{
    const scratch_dir_c tree;
    fs::create_directories(tree.path() / "tools/layers");
    for (const char* name : {"order", "check"})
        fs::copy_file(source_root / "tools/layers" / name, tree.path() / "tools/layers" / name);
    tree.write(file, "// planted\n#include \"" + include + "\"\n");
    return run_command("cd '" + tree.path().string() + "' && git init -q . && tools/layers/check 2>&1");
}

}  // namespace

TEST(layers_check, this_repository_keeps_the_order)
{
    const command_result_s result = run_command("'" + (source_root / "tools/layers/check").string() + "' 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "");
}

TEST(layers_check, an_include_against_the_order_fails_and_is_named)
{
    const char* const above = "which sits above it";
    const char* const beside = "which sits beside it and stays independent of it";
    const struct {
        const char* file;
        const char* include;
        const char* complaint;  // null: the include is allowed
    } cases[] = {
        {"core/string.h", "math/vec3.h", above},
        {"render/zbuffer_renderer.cpp", "scene/object.h", above},
        {"render/image/image.cpp", "render/renderer.h", above},  // the longest entry holds the file
        {"demo/demo.cpp", "audio/sound_sys_object.h", above},
        {"render/gl_renderer.cpp", "platform/sdl_window.h", above},
        {"audio/wave.cpp", "render/renderer.h", beside},  // side by side, either way round
        {"render/renderer.cpp", "audio/wave.h", beside},
        {"draw/gl_camera.cpp", "stage/scene_script.h", beside},
        {"audio/wave.cpp", "render/image/image.h", nullptr},  // a lower line beside it
        {"draw/gl_camera.cpp", "scene/camera.h", nullptr},
        {"render/renderer.cpp", "render/image/image.h", nullptr},
        {"player/main.cpp", "platform/sdl_window.h", nullptr},          // the programs sit on top
        {"tools/x/main.cpp", "tests/support/test_support.h", nullptr},  // one line without "|": one level
        {"core/string.h", "vector", nullptr},                           // not one of ours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " includes " + c.include);
        const command_result_s result = check_with(c.file, c.include);
        EXPECT_EQ(result.status, c.complaint ? 1 : 0) << result.output;
        EXPECT_EQ(result.output,
                  c.complaint ? std::string(c.file) + ":2: includes " + c.include + ", " + c.complaint + "\n" : "");
    }
}
