// The process kinds a scene script adds before and after a scene's objects: their parameters and
// windows, their dumps and memory, and their reports.
#include "assets/grid.h"
#include "fshell/source.h"
#include "scene/animation.h"
#include "scene/camera.h"
#include "scene/pixel_map.h"
#include "scene/scene.h"
#include "scene/screen_processes.h"
#include "scene/starball.h"
#include "stage/stage_loader.h"
#include "tests/assets/recording_renderer.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Runs scene script text through the stage loader and inspects the process objects that land in
// the scene's pre_processes and post_processes lists. Usually a test hands its commands to load,
// which writes main.scn into a scratch folder and includes it into a new scene; nth then picks a
// process by position and type, and the test reads its fields or its dump. Tests that go past
// loading give the renderer a screen size before they call advance or apply. A further load
// destroys the scene before it, so references taken from that one must not be used afterwards.
class scene_processes : public ::testing::Test {
protected:
    // The scene of a 10-second animation after "main.scn" with these commands.
    scene_c& load(const std::string& commands)
    {
        scratch.write("main.scn", "SCENE\n" + commands);
        scene = std::make_unique<scene_c>("main.scn");
        // The clock has to be in the scene before include runs: a negative DELAY counts back from
        // the scene's end, and the windows are already worked out when include returns.
        auto* clock = new animation_c("Clock");
        clock->last_frame = 300;
        scene->animations.append(clock);
        include(*scene, "main.scn", renderer);
        return *scene;
    }
    std::string dump(const process_c& process) const
    {
        std::ostringstream out;
        process.dump_info(out);
        return out.str();
    }

    // source takes its path from scratch, so scratch must be declared first. Destruction runs the
    // other way, so the scene goes while the renderer and the folder still exist.
    scratch_dir_c scratch;
    source_c source{scratch.path().c_str()};
    recording_renderer_c renderer;
    std::unique_ptr<scene_c> scene;
};

// Gives the three channels as a std::array, whose own == lets one EXPECT_EQ compare them exactly.
std::array<float, 3> rgb(const color_c& c) { return {c.r, c.g, c.b}; }

// Follows n links from the head, so n counts from 0 and must be less than the list's length. T has
// to be named by the caller and must be the entry's real type or a base of it.
template <class T> const T& nth(const dl_list_c<process_c>& list, int n)
{
    const process_c* p = list.first();
    while (n-- > 0)
        p = p->next();
    const T* t = dynamic_cast<const T*>(p);
    EXPECT_NE(t, nullptr);
    return *t;
}

}  // namespace

TEST_F(scene_processes, time_bound_kinds_take_their_windows_from_time_and_delay)
{
    scene_c& s = load("AddPostProcess Out FADE_OUT TIME=2 DELAY=-2\n"
                      "AddPostProcess Early fade_out T=2 D=-12\n"
                      "AddPostProcess In FADE_IN TIME=1 DELAY=3 COL={1 0.5 0}\n"
                      "AddPostProcess Fade FADE T=4 STARTCOL={1 1 1} END_COLOR={0 0 1}\n"
                      "AddPreProcess Blend BLEND TIME=2 DELAY=1 STARTA=0.25 ENDA=0.75\n"
                      "AddPreProcess Flash FLASH TIME=2 DELAY=5 COLOR={1 0 0} AMIN=0.1\n"
                      "AddPreProcess Never FADE TIME=-1 DELAY=2\n");
    const fade_c& out = nth<fade_c>(s.post_processes, 0);
    // DELAY=-2 is taken from the end of the 10 seconds: 10 − 2 = 8, and TIME=2 then ends the
    // window at 10.
    EXPECT_EQ(out.start, 8.0f);
    EXPECT_EQ(out.end, 10.0f);
    // Without a colour in the script FADE_OUT runs from white to black; FADE_IN below runs from
    // black to its COL.
    EXPECT_EQ(rgb(out.start_color), rgb({1, 1, 1}));
    EXPECT_EQ(rgb(out.end_color), rgb({0, 0, 0}));
    // A DELAY of −12 would start at 10 − 12 = −2. The start is held at 0 and the end is counted
    // from there, so the window keeps its full 2 seconds.
    EXPECT_EQ(nth<fade_c>(s.post_processes, 1).start, 0.0f);
    EXPECT_EQ(nth<fade_c>(s.post_processes, 1).end, 2.0f);
    const fade_c& in = nth<fade_c>(s.post_processes, 2);
    EXPECT_EQ(rgb(in.start_color), rgb({0, 0, 0}));
    EXPECT_EQ(rgb(in.end_color), rgb({1, 0.5f, 0}));
    EXPECT_EQ(dump(nth<fade_c>(s.post_processes, 3)),
              "FADE \"Fade\"\nStart Time: 0\nEnd Time: 4\nStart Color: 1 1 1\nEnd Color: 0 0 1\n");
    EXPECT_EQ(dump(nth<blend_c>(s.pre_processes, 0)), "BLEND \"Blend\"\nStart Time: 1\nEnd Time: 3\nColor: 1 1 1\n"
                                                      "Start Alpha: 0.25\nEnd Alpha: 0.75\n");
    // The flash peaks at DELAY and ends half its TIME later.
    EXPECT_EQ(dump(nth<flash_c>(s.pre_processes, 1)), "FLASH \"Flash\"\nFlash Time: 5\nEnd Time: 6\nColor: 1 0 0\n"
                                                      "Minimum Alpha: 0.1\nMaximum Alpha: 1\n");
    // A TIME that is not a finite positive number gives a window of no length.
    EXPECT_EQ(nth<fade_c>(s.pre_processes, 2).end, 2.0f);
    // Fades report no memory of their own, which agrees with the dump above: no "(n kb)" follows
    // the name.
    for (const process_c& p : s.post_processes)
        EXPECT_EQ(p.memory_used(), 0u);
}

TEST_F(scene_processes, multiply_and_star_ball)
{
    scene_c& s = load("AddPreProcess Dim MULTIPLY 0.5\n"
                      "AddPreProcess Stars STARBALL S=100 C={1 2 3} RMIN=4 R=6 COLMIN={0 0 0} COL={1 1 1}\n"
                      "AddPreProcess More STARBALL S=100 C={1 2 3} RMIN=4 R=6 COLMIN={0 0 0} COL={1 1 1}\n");
    // A single number fills all three channels.
    EXPECT_EQ(dump(nth<multiply_c>(s.pre_processes, 0)), "MULTIPLY \"Dim\"\nColor: 0.5 0.5 0.5\n");
    const starball_c& stars = nth<starball_c>(s.pre_processes, 1);
    const starball_c& more = nth<starball_c>(s.pre_processes, 2);
    // The script gives no clip distances or dot sizes, so these values are filled in without it.
    EXPECT_EQ(stars.clip_near, 1.0f);
    EXPECT_EQ(stars.clip_far, 10.0f);
    EXPECT_EQ(stars.distance_near, 4.0f);
    EXPECT_EQ(stars.distance_far, 6.0f);
    EXPECT_EQ(stars.size_far, 0.001f);
    EXPECT_EQ(stars.size_near, 0.005f);
    int differing = 0;
    for (int i = 0; i < stars.count; ++i) {
        const vec3_c d = stars.dots[i].position - vec3_c{1, 2, 3};
        // The distance is taken from the ball's centre C, not the origin, and must lie between
        // RMIN and R. The small margin allows for float rounding in the subtraction and the root.
        const float r = std::sqrt(dot(d, d));
        EXPECT_GE(r, 4.0f - 1e-4f);
        EXPECT_LE(r, 6.0f + 1e-4f);
        const color_c c = stars.dots[i].color;
        // Equal channels show that one random factor for each star mixes COLMIN and COL, not one
        // for each channel. The factor stays below 1, so COL itself is not reached.
        EXPECT_TRUE(c.r == c.g && c.g == c.b && c.r >= 0.0f && c.r < 1.0f);
        differing += !(stars.dots[i].position == more.dots[i].position);
    }
    // The generator runs on: the second ball gets stars of its own.
    EXPECT_GT(differing, 90);
    // 100 stars of 24 bytes each; the dump shows 2400 bytes as 2 kb.
    EXPECT_EQ(stars.memory_used(), 2400u);
    EXPECT_EQ(dump(stars), "DOTS \"Stars\" (2 kb)\nPoints: 100\n");
}

TEST_F(scene_processes, pixel_map_and_grid)
{
    scratch.write("pic.png", read_whole_file(test_data("image/quadrants-2x2.png")));
    scratch.write("wall.rto", "RTOBJECT\nSphere R=10\nTransparency 0.5\n");
    scene_c& s = load("AddPostProcess Glass PIXELMAP pic.png T=0.5 A=1\nAddPostProcess Ball GRID wall.rto V=3 H=4\n");
    // Both processes let the background through, so the colour buffer must still be cleared under
    // them.
    EXPECT_TRUE(s.flags & scene_clear_color_buffer);
    EXPECT_EQ(dump(nth<pixel_map_c>(s.post_processes, 0)),
              "PIXEL MAP \"Glass\"\nImage \"pic.png\"\nMaps: 0\nScreen Size: 0x0\nAdditive\nTransparency: 0.5\n");
    const grid_c& grid = nth<grid_c>(s.post_processes, 1);
    // H=4 and V=3 make 4 × 3 = 12 cells, whose corners are 5 × 4 = 20 shared points: 480 + 576 =
    // 1056 bytes.
    EXPECT_EQ(grid.memory_used(), 20u * 24u + 12u * 48u);
    EXPECT_EQ(dump(grid), "GRID \"Ball\" (1 kb)\nExtent: 4x3\n");
    // Points run row by row from the top left, five to a row, so point 5 opens the second row: x =
    // −1, and y one third of the screen's height of 2 below the top.
    EXPECT_EQ(grid.points[5].screen_x, -1.0f);
    EXPECT_EQ(grid.points[5].screen_y, 1.0f - 2.0f / 3.0f);
    // Cells run four to a row, so cell 5 is row 1, column 1. Its vertex 2 is the lower right
    // corner, at row 2, column 2: 2 × 5 + 2 = 12.
    EXPECT_EQ(grid.cells[5].vertex[2].point, &grid.points[12]);

    // Opaque ones cover the screen: the colour clear goes, the stencil clear stays.
    EXPECT_FALSE(load("AddPostProcess Cover PIXELMAP pic.png\n").flags & scene_clear_color_buffer);
    // The same wall without its Transparency line is opaque.
    scratch.write("wall.rto", "RTOBJECT\nSphere R=10\n");
    const scene_c& covered = load("AddPostProcess Ball GRID wall.rto V=3 H=4\n");
    EXPECT_FALSE(covered.flags & scene_clear_color_buffer);
    EXPECT_TRUE(covered.flags & scene_clear_stencil_buffer);
}

TEST_F(scene_processes, a_pixel_map_names_its_picture_from_the_scene_script_folder)
{
    scratch.write("sub/pic.png", read_whole_file(test_data("image/quadrants-2x2.png")));
    scratch.write("sub/main.scn", "SCENE\nAddPreProcess Back PIXELMAP pic.png\n");
    scene = std::make_unique<scene_c>("sub/main.scn");
    include(*scene, "sub/main.scn", renderer);
    // nth returns a const reference, but advance changes the map.
    auto& map = const_cast<pixel_map_c&>(nth<pixel_map_c>(scene->pre_processes, 0));
    EXPECT_STREQ(map.image.c_str(), "sub\\pic.png");
    // The first frame reads it from the root, long after the script is closed.
    renderer.set_screen_size(64, 48);
    camera_c camera;
    map.advance(renderer, *scene, camera, 0.0f);
    EXPECT_EQ(map.tile_count, 2);

    // One that is missing is reported as the script names it, not on the first frame.
    scratch.write("sub/main.scn", "SCENE\nAddPreProcess Back PIXELMAP gone.png\n");
    EXPECT_FATAL(include(*scene, "sub/main.scn", renderer), "FSHELL", (scratch.path() / "sub/gone.png").string(),
                 "File does not exist!");
}

TEST_F(scene_processes, grid_rays_that_miss_lie_at_the_largest_distance)
{
    scratch.write("floor.rto", "RTOBJECT\nPlane A=0 B=1 C=0 D=1\n");
    scene_c& s = load("AddCamera Cam\nAddPostProcess Floor GRID floor.rto V=2 H=2\n");
    renderer.set_screen_size(64, 48);
    const float full[4] = {0, 0, 1, 1};
    renderer.set_viewport_rect(full);
    camera_c& camera = *s.cameras.first();
    // The renderer's screen size and viewport are set before the camera's projection, and the
    // camera is complete before apply receives it.
    camera.transform();
    camera.set_projection(renderer);
    grid_c& grid = const_cast<grid_c&>(nth<grid_c>(s.post_processes, 0));
    grid.apply(renderer, s, camera, 0.0f);
    // Top row: rays that rise never meet the floor y = −1; bottom row: they meet it.
    EXPECT_GT(grid.points[1].hit.y, 1e37f);
    EXPECT_NEAR(grid.points[7].hit.y, -1.0f, 1e-5f);
}

TEST_F(scene_processes, reports)
{
    EXPECT_FATAL(load("AddPreProcess Odd SPARKLE\n"), "Z3N", "SPARKLE", "Unknown process!");
    EXPECT_FATAL(load("AddPreProcess None STARBALL S=0 R=1 COL={1 1 1}\n"), "Z3N", "None", "Invalid number of dots!");
    // GoogleTest builds a new fixture for each test, so the wall must be written again here; it
    // lets the grid cases fail on their size and not on a missing file.
    scratch.write("wall.rto", "RTOBJECT\nSphere R=10\n");
    EXPECT_FATAL(load("AddPreProcess Flat GRID wall.rto V=0 H=4\n"), "Z3N", "wall.rto", "Invalid grid size!");
    // The script names itself as the grid's file: it exists, but begins with SCENE where the walls
    // have RTOBJECT.
    EXPECT_FATAL(load("AddPreProcess Bad GRID main.scn V=2 H=4\n"), "Z3N", "main.scn", "Unknown file format!");
    // No more stars or grid cells than an emitter has particles, refused before anything is allocated.
    for (const char* stars : {"1000001", "2000000000"})
        EXPECT_FATAL(load(std::string("AddPreProcess Sky STARBALL STARS=") + stars + " R=1 COL={1 1 1}\n"), "Z3N",
                     "Sky", "Out of memory!");
    // 1000 × 1001 is just past a million. 65536 × 65536 is 2^32, which would wrap to 0 in 32 bits
    // and slip under the limit, so the count must not be taken that way.
    for (const char* cells : {"V=1000 H=1001", "V=6000 H=6000", "V=65536 H=65536"})
        EXPECT_FATAL(load(std::string("AddPreProcess Fine GRID wall.rto ") + cells + "\n"), "Z3N", "wall.rto",
                     "Out of memory!");
}
