/*
 * Runs the built kesto-inspect program as a separate process and compares its exit code, standard
 * output and standard error with expected text, for the commands dump, object and check. A test
 * writes a small show into its own scratch folder, or packs one with qar, then calls inspect(),
 * which goes through the shell and hands back a run_s. The signal test starts the tool through
 * child_process_c instead, because it needs the tool's process id while the tool is still running.
 * Across the tests 0 means success, 1 a failed load or a reported problem, and 2 a wrong command
 * line.
 */
#include "tests/stage/moving_cube_lws.h"
#include "tests/stage/red_cube_lwo.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"
#include "tests/tools/heavy_scene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One finished run. The two streams are kept apart, so a test can require that a failure leaves
// standard output empty.
struct run_s {
    int exit_code;
    std::string out;
    std::string err;
};

// Runs kesto-inspect with `arguments` (already quoted for the shell) and collects what it wrote.
run_s inspect(const scratch_dir_c& scratch, const std::string& arguments)
{
    // Both files have fixed names in the scratch folder. The shell's > empties them at each call,
    // so a test may call inspect() repeatedly without seeing text from an earlier run.
    const std::filesystem::path out = scratch.path() / "stdout";
    const std::filesystem::path err = scratch.path() / "stderr";
    // The single quotes keep a scratch path with spaces in one piece. The arguments are pasted in
    // as they are, so callers must put quotes around their own paths.
    const std::string line = std::string(KESTO_BINARY_DIR) + "/kesto-inspect " + arguments + " >'" + out.string() +
                             "' 2>'" + err.string() + "'";
    // std::system returns only after the shell has ended, so both files are complete when they are
    // read below.
    const int status = std::system(line.c_str());
    // The status is a wait status, not an exit code: an exit with 2 has to be unpacked by
    // WEXITSTATUS to read as 2. A shell that did not exit normally gives -1, which equals none of
    // the expected codes.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_whole_file(out), read_whole_file(err)};
}

}  // namespace

// Reads one script at the top of the show and one in a subfolder, then the second again from an
// archive. The title line must repeat the script name just as it was given, folder included.
TEST(kesto_inspect_dump, prints_the_dump_after_loading)
{
    scratch_dir_c scratch;
    scratch.write("show/ok.dem", "DEMO\nWaitFor 1\n");
    scratch.write("show/scripts/inner.dem", "DEMO\nFreeMemory\n");
    // The quotes are part of the string, since it is pasted into shell lines for both
    // kesto-inspect and qar.
    const std::string show = "'" + (scratch.path() / "show").string() + "'";

    run_s run = inspect(scratch, "dump " + show + " ok.dem");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "DEMO \"ok.dem\" (0 kb)\nObjects: 0 (0 kb)\n");
    EXPECT_EQ(run.err, "");

    run = inspect(scratch, "dump " + show + " scripts/inner.dem");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "DEMO \"scripts/inner.dem\" (0 kb)\nObjects: 0 (0 kb)\n");

    // The same show packed into an archive reads the same.
    const std::string archive = "'" + (scratch.path() / "show.qar").string() + "'";
    // An ASSERT, because without the archive the run below would fail for a reason that has
    // nothing to do with dump.
    ASSERT_EQ(
        std::system((std::string(KESTO_BINARY_DIR) + "/qar pack " + show + " " + archive + " >/dev/null").c_str()), 0);
    run = inspect(scratch, "dump " + archive + " scripts/inner.dem");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "DEMO \"scripts/inner.dem\" (0 kb)\nObjects: 0 (0 kb)\n");
}

// Each row is one command line with its exit code and the exact error text. The error messages
// begin with a line break, the usage text does not.
TEST(kesto_inspect_dump, reports_failures_on_standard_error)
{
    scratch_dir_c scratch;
    scratch.write("show/bad.dem", "DEMO\nFrobnicate\n");
    scratch.write("show/gl.dem", "DEMO\nAddObject Renderer NO_SUCH_TYPE\n");
    const std::string show = "'" + (scratch.path() / "show").string() + "'";
    // The rows are built at run time because the expected messages contain the path of this test's
    // scratch folder.
    struct {
        std::string arguments;
        int exit_code;
        std::string err;
    } cases[] = {
        {"dump " + show + " bad.dem", 1, "\n*** DEMO Error [Frobnicate]: Unknown command!\n"},
        {"dump " + show + " gl.dem", 1, "\n*** DEMO Error [NO_SUCH_TYPE]: Unknown object type!\n"},
        // A folder's files are named by their real paths, so that the user can find them.
        {"dump " + show + " missing.dem", 1,
         "\n*** FSHELL Error [" + (scratch.path() / "show" / "missing.dem").string() + "]: File does not exist!\n"},
        {"dump '" + (scratch.path() / "nowhere").string() + "' ok.dem", 1,
         "\n*** FSHELL Error [" + (scratch.path() / "nowhere").string() + "]: File does not exist!\n"},
        {"dump " + show, 2, "usage: kesto-inspect dump SOURCE SCRIPT\n"},
    };
    // The arguments are added to each check's message, since they are what tells the rows apart
    // when one fails.
    for (const auto& c : cases) {
        const run_s run = inspect(scratch, c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments;
        // Holds for all the rows: a dump that fails prints nothing on standard output, not even
        // the title line.
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
    }
}

TEST(kesto_inspect_dump, shows_the_renderer_made_on_an_offscreen_surface)
{
    scratch_dir_c scratch;
    // The renderer gets one child object and one event, so the dump has an entry of each kind to
    // show. Both are addressed through the renderer's name, which is why the renderer has to be
    // made first.
    scratch.write("show/show.dem", "DEMO\nAddObject R GL_RENDERER WIDTH=64 HEIGHT=48\nR.AddObject Fps FPS_COUNTER\n"
                                   "R.AddEvent Hello FLASH TIME=2 DELAY=1\nWaitFor 1\n");
    const run_s run = inspect(scratch, "dump '" + (scratch.path() / "show").string() + "' show.dem");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The dump's texts are pinned in the engine's suites; here, that the tool made the renderer on a
    // surface (its capability report is there), its child and its event.
    EXPECT_EQ(run.out.rfind("DEMO \"show.dem\" (0 kb)\n", 0), 0u) << run.out;
    // Searched for one by one, not compared as a whole, because the capability report depends on
    // the OpenGL driver. For the same reason the vendor line is matched only up to its colon.
    for (const char* part : {"RENDERER Object \"R\" (0 kb)\n", "\nOpenGL Vendor: ",
                             "RENDERER.FPS_COUNTER Object \"Fps\"\n", "RENDERER.FLASH Event \"Hello\"\n"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << run.out;
}

TEST(kesto_inspect_dump, opens_sound_objects_without_a_sound_card)
{
    scratch_dir_c scratch;
    // The stream is copied from the repository's test data into the show folder, as the script
    // names it without a path.
    scratch.write("show/music.mp3", read_whole_file(test_data("audio/silence.mp3")));
    scratch.write("show/sound.dem", "DEMO\n"
                                    "AddObject Snd DSOUND_AUDIO FREQ=44100 CTRL3D=1\n"
                                    "Snd.AddObject Music MP3_STREAM music.mp3 BLOCKS=16\n");
    // The empty standard error matters as much as the exit code here: a machine without a sound
    // card must not even cause a message.
    const run_s run = inspect(scratch, "dump '" + (scratch.path() / "show").string() + "' sound.dem");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // The dump's texts are pinned in the engine's suites; here, that the tool made the sound object,
    // its music ring and its values on a mixer that plays nowhere.
    for (const char* part :
         {"DEMO \"sound.dem\" (88 kb)\n", "SOUND_SYS Object \"Snd\"\n", "Control: 3D Parameters\n",
          "\"music.mp3\", 2/44100/16, 86 kB\n", "SOUND_SYS.MP3_STREAM Object \"Music\"\n", "Blocks: 16\n"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part << run.out;
}

namespace {

// Processor time a process has used so far, in clock ticks (user and system).
long cpu_ticks_of(int process)
{
    // Reads Linux's /proc, so the id has to belong to a process that still exists.
    const std::string stat = read_whole_file("/proc/" + std::to_string(process) + "/stat");
    // The fields after the parenthesised name: state is the 3rd, utime the 14th and stime the 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    // The name may itself contain spaces or parentheses, so the split starts after the last ')'.
    // Adding 2 skips that and the space behind it, which makes the state letter the first field
    // read.
    std::string field;
    long user = 0, system = 0;
    // The counter starts at 3 so that it equals the field numbers of /proc: the first word read is
    // field 3, the twelfth is field 14. If the line ends early the loop stops, and a time not
    // reached stays 0.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stol(field);
        if (i == 15)
            system = std::stol(field);
    }
    // For example, 80 ticks of user time and 25 of system time give 105, which is just over a
    // second at 100 ticks per second.
    return user + system;
}

}  // namespace

// The dump has nothing to finish: SIGINT and SIGTERM end it at once, even inside a load that takes
// long (eight flare pictures of the largest size with every ray and streak, tens of seconds).
TEST(kesto_inspect_dump, sigint_and_sigterm_end_it_with_their_exit_codes)
{
    scratch_dir_c scratch;
    write_heavy_scene(scratch);
    scratch.write("show/wait.dem", "DEMO\nAddObject R GL_RENDERER\nR.AddObject Heavy SCENE heavy.scn\n");
    // Ticks per second on this system, the unit cpu_ticks_of() counts in, so the comparison below
    // means one second of processor time.
    const long second = sysconf(_SC_CLK_TCK);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // No shell is involved, so the id belongs to the tool and the signal reaches it directly.
        // The path in the argument list therefore has no quotes around it, unlike the ones given
        // to inspect().
        child_process_c::options_s options;
        options.stderr_path = scratch.path() / "stderr";
        child_process_c tool(
            {std::string(KESTO_BINARY_DIR) + "/kesto-inspect", "dump", (scratch.path() / "show").string(), "wait.dem"},
            options);
        ASSERT_TRUE(tool.started());
        // Starting up takes a small part of a second of processor time; past a whole second the tool
        // is inside the load.
        while (tool.running() && cpu_ticks_of(tool.id()) < second)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The loop above also ends when the tool exits by itself. This tells the two cases apart:
        // a tool that failed or finished early would make the signal check meaningless, so its
        // error text is shown instead.
        ASSERT_TRUE(tool.running()) << read_whole_file(scratch.path() / "stderr");
        tool.send(signal);
        // 128 plus the signal number is the shell's convention: 130 for SIGINT, which is 2, and
        // 143 for SIGTERM, which is 15.
        EXPECT_EQ(tool.wait(10.0), 128 + signal) << read_whole_file(scratch.path() / "stderr");
    }
}

// Loads a scene script, a bare mesh file and a text file, each from a folder and from an archive.
// One set of expected texts serves both sources, so the report may not depend on where the file
// came from.
TEST(kesto_inspect_object, prints_what_the_object_loader_made_of_a_file)
{
    scratch_dir_c scratch;
    scratch.write("show/scenes/cube.lwo", red_cube_lwo());
    // The script names cube.lwo without a folder although it lies in scenes, so the load works
    // only if the name is looked up beside the script.
    scratch.write("show/scenes/red.scn",
                  "SCENE\nAddCamera Cam\nCameraPosition Cam {0 0 -10}\nLoadObject Cube cube.lwo\n"
                  "AddLight Sun DISTANT\n");
    scratch.write("show/notes.txt", "Just some words\n");
    const std::string show = "'" + (scratch.path() / "show").string() + "'";
    const std::string archive = "'" + (scratch.path() / "show.qar").string() + "'";
    ASSERT_EQ(
        std::system((std::string(KESTO_BINARY_DIR) + "/qar pack " + show + " " + archive + " >/dev/null").c_str()), 0);

    for (const std::string& source : {show, archive}) {
        run_s run = inspect(scratch, "object " + source + " scenes/red.scn");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // rfind with position 0 matches only at the very start, so this pins the whole heading and
        // leaves the text after the mesh name open. The numbers follow from the cube: corners at
        // -1 and 1 give an extent of 2, and six sides of two triangles give 12 faces. The object
        // count covers the mesh alone, while the light and the camera have lines of their own.
        // \xB0 is the degree sign as a single Latin-1 byte, not UTF-8.
        EXPECT_EQ(
            run.out.rfind("SCENE \"scenes/red.scn\" (1 kb)\nPosition: 0, 0, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n"
                          "Minimum Corner: -1, -1, -1\nMaximum Corner: 1, 1, 1\nCenter: 0, 0, 0\nExtent: 2x2x2\n"
                          "Objects: 1\nPoints: 8\nFaces: 12\nMaterials: 1\nLights: 1\nCameras: 1\n\nMESH \"Cube\"",
                          0),
            0u)
            << run.out;
        EXPECT_NE(run.out.find("\n\nLIGHT \"Sun\" (Distant)\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\n\nCAMERA \"Cam\"\nZoom: 3.2\nPosition: 0, 0, -10\n"), std::string::npos) << run.out;

        // Loaded directly, the mesh is titled with the path from the command line. Inside the
        // scene above it had the name that LoadObject gave it.
        run = inspect(scratch, "object " + source + " scenes/cube.lwo");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(run.out.rfind("MESH \"scenes/cube.lwo\"", 0), 0u) << run.out;

        // The message names the file as it was given, with no folder path, so the same text fits
        // the archive too.
        run = inspect(scratch, "object " + source + " notes.txt");
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "\n*** Z3N Error [notes.txt]: Unknown file format!\n");
    }
    const run_s run = inspect(scratch, "object " + show);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "usage: kesto-inspect object SOURCE FILE\n");
}

// A name read from a file never sends its control characters to the terminal: the dump and the
// report show them as \xHH.
TEST(kesto_inspect_object, control_characters_in_names_print_as_hex)
{
    scratch_dir_c scratch;
    scratch.write("show/cube.lwo", red_cube_lwo());
    // The object's name is ESC, "[2J" and BEL. Sent raw to a terminal, the first two would clear
    // the screen and the last would sound the bell.
    scratch.write("show/named.scn", "SCENE\nLoadObject \x1b[2J\a cube.lwo\n");
    // Here the control character is in the name of a file that does not exist, so it has to come
    // out through an error message and not through the report.
    scratch.write("show/broken.scn", "SCENE\nLoadObject Cube gone\x1b[2J.lwo\n");
    const std::string show = "'" + (scratch.path() / "show").string() + "'";
    // True if an ESC or BEL byte is present as such. The printed form \x1b consists of ordinary
    // characters and does not count.
    const auto raw = [](const std::string& text) { return text.find_first_of("\x1b\a") != std::string::npos; };

    run_s run = inspect(scratch, "object " + show + " named.scn");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Only the control bytes are replaced: the "[2J" after the ESC is harmless without it and
    // stays readable.
    EXPECT_NE(run.out.find("\nMESH \"\\x1b[2J\\x07\""), std::string::npos) << run.out;
    EXPECT_FALSE(raw(run.out));

    run = inspect(scratch, "object " + show + " broken.scn");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("gone\\x1b[2J.lwo]: File does not exist!"), std::string::npos) << run.err;
    EXPECT_FALSE(raw(run.err));
}

TEST(kesto_inspect_object, prints_what_a_lightwave_scene_makes)
{
    scratch_dir_c scratch;
    scratch.write("show/scenes/cube.lwo", red_cube_lwo());
    scratch.write("show/scenes/moving.lws", moving_cube_lws());
    // Has the right signature but a version number the loader refuses, which must give a message
    // of its own, not the one for an unknown format.
    scratch.write("show/scenes/old.lws", "LWSC\n2\n");
    const std::string show = "'" + (scratch.path() / "show").string() + "'";

    // This report is compared in full, so a change in the order of entries, in spacing or in
    // number format shows up here.
    run_s run = inspect(scratch, "object " + show + " scenes/moving.lws");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The flare on its light, then the null and the cube in file order, each at its first key; the
    // flare shows where its light is; the camera is named after the scene file.
    EXPECT_EQ(run.out, "SCENE \"scenes/moving.lws\" (1 kb)\nPosition: 0, 0, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n"
                       "Minimum Corner: -1, -1, -1\nMaximum Corner: 1, 1, 1\nCenter: 0, 0, 0\nExtent: 2x2x2\n"
                       "Objects: 3\nPoints: 8\nFaces: 12\nMaterials: 1\nLights: 1\nCameras: 1\n"
                       "\nFLARE \"Lamp.Flare\"\nPosition: 3, -2, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\nIntensity: 0.1\n"
                       "\nPosition: 0, 1, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n"
                       "\nMESH \"cube.lwo\" (1 kb)\nPosition: -2, 0, 0\nDirection: 0\xB0, 0\xB0, 0\xB0\n"
                       "Points: 8\nFaces: 12\nMaterials: 1\n"
                       "\nTRI-MESH MATERIAL \"Red\" (1 kb)\nColor: 0xff0000\nLuminosity: 1\nDiffusion: 0\n"
                       "Specularity: 0\nVertices: 8\nTriangles: 12\n"
                       "\nLIGHT \"Lamp\" (Point)\nColor: 0xffffff\nIntensity: 1\nPosition: 3, -2, 0\n"
                       "Direction: 0\xB0, 0\xB0, 0\xB0\n"
                       "\nCAMERA \"scenes\\moving.lws\"\nZoom: 3.2\nPosition: 0, 0, -10\n"
                       "Direction: 0\xB0, 0\xB0, 0\xB0\n");

    run = inspect(scratch, "object " + show + " scenes/old.lws");
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "\n*** Z3N Error [scenes\\old.lws]: Invalid file version!\n");
}

namespace {

// One row of the table below. The pointers own nothing: script texts put together at run time
// belong to strings in the test, which must outlive the rows.
struct check_case_s {
    const char* title;
    std::vector<std::pair<const char*, const char*>> files;  // below the show folder
    const char* arguments;                                   // after "check"
    // Null means that the output is not compared, which differs from "", where the output has to
    // be empty.
    const char* expected;                                    // '@' stands for the show folder
    int exit_code;
};

}  // namespace

// Each row writes its files, runs check on them and compares the whole output, so a problem too
// many fails just like a missing one.
TEST(kesto_inspect_check, prints_every_problem_with_its_file_and_line)
{
    // A renderer with a long blend keeps the demo running, so that commands after waits are reached.
    const char* renderer = "AddObject R GL_RENDERER WIDTH=64 HEIGHT=48\nR.AddEvent Sky BLEND TIME=60\n";
    const std::string four = std::string("DEMO\n") + renderer +
                             "R.AddEvent Dim FADE TIME=2 STARTCOL={1 1 1} ENDCOLOUR={0 0 0}\n"
                             "; a wait that reaches past loading\nWaitFor 1.5\n"
                             "R.AddEvent Up FADE_IN TIME=1,5\nR.AddObject World SCENE world.scn\nFlyTo 3\n";
    const std::string follow = std::string("DEMO\n") + renderer +
                               "R.AddObject World SCENE world.scn\nR.World.AddEvent Play PLAY\n"
                               "R.World.AddEvent Again PLAY\n";
    // The problems are in the scene files, not in the demo, so they must carry the scene's name
    // and its own line numbers. For the scene in a subfolder a note first says which demo line
    // loads it.
    const std::string nested =
        std::string("DEMO\n") + renderer + "R.AddObject A SCENE a.scn\nR.AddObject B SCENE sub/b.scn\n";
    const std::string times = std::string("DEMO\n") + renderer +
                              "R.AddEvent Never FADE_IN TIME=-1\nWaitFor 2\nWaitFor 1\n"
                              "R.AddEvent Tint BLEND TIME=1 COLOR={1 x 1}\n";
    // Read from a folder, the wrong letter case is an error as well as a warning, which presumes a
    // file system that tells letter case apart. The archive test further down expects the warning
    // alone.
    const std::string cased = std::string("DEMO\n") + renderer + "R.AddObject A SCENE A.SCN\n";
    const std::string many =
        std::string("DEMO\n") + renderer + "R.AddObject Few SCENE few.scn\nR.AddObject Many SCENE many.scn\n";
    const std::string names = std::string("DEMO\n") + renderer + "R.AddObject \a SCENE gone\x1b[2J.scn\n";
    // The picture is named without a folder, and the expected path shows that it is looked for in
    // sub, beside the scene that names it.
    const std::string picture = std::string("DEMO\n") + renderer + "R.AddObject A SCENE sub/a.scn\n";
    const std::vector<check_case_s> cases = {
        {"four problems",
         {{"four.dem", four.c_str()}},
         "four.dem",
         "four.dem:4: warning: unknown parameter ENDCOLOUR\n"
         "four.dem:7: warning: malformed number: TIME=1,5\n"
         "four.dem:8: error: FSHELL Error [@/world.scn]: File does not exist!\n"
         "four.dem:9: error: DEMO Error [FlyTo]: Unknown command!\n",
         1},
        {"commands on an object that was never made",
         {{"follow.dem", follow.c_str()}},
         "follow.dem",
         "follow.dem:4: error: FSHELL Error [@/world.scn]: File does not exist!\n"
         "follow.dem:5: note: \"R.World\" could not be made (follow.dem:4); its later commands are skipped\n",
         1},
        {"files loaded on the way",
         {{"nested.dem", nested.c_str()},
          {"a.scn", "SCENE\n; nothing wrong\nViewport 0 0 1 1 COLOUR=3\n"},
          {"sub/b.scn", "SCENE\n\nLoadObject\n"}},
         "nested.dem",
         "a.scn:3: warning: unknown parameter COLOUR\n"
         "nested.dem:5: note: loads sub\\b.scn\n"
         "sub\\b.scn:3: error: SCRIPT Error [LoadObject]: Invalid number of parameters!\n",
         1},
        {"times the engine takes silently",
         {{"times.dem", times.c_str()}},
         "times.dem",
         "times.dem:4: warning: TIME=-1: the event never ends\n"
         "times.dem:6: warning: WaitFor 1 is earlier than the wait before it\n"
         "times.dem:7: warning: malformed number: COLOR=1 x 1\n",
         0},
        {"warnings count with --strict", {{"times.dem", times.c_str()}}, "--strict times.dem", nullptr, 1},
        {"a name in another letter case",
         {{"cased.dem", cased.c_str()}, {"a.scn", "SCENE\n"}},
         "cased.dem",
         "cased.dem:4: warning: \"A.SCN\" is stored as \"a.scn\": the name matches only when letter case is ignored\n"
         "cased.dem:4: error: FSHELL Error [@/A.SCN]: File does not exist!\n",
         1},
        {"a scene that can fill a visible object table past its end",
         {{"many.dem", many.c_str()},
          {"few.scn", "SCENE\nLoadObject Sparks sparks.emt\n"},
          {"many.scn", "SCENE\nLoadObject Sparks sparks.emt\nLoadObject More sparks.emt\n"},
          {"sparks.emt", "EMITTER\nParticleObject spark.flr\nParticles 4100\nLifeTime MIN=1 MAX=2\n"},
          {"spark.flr", "FLARE\nMapSize 8\n"}},
         "many.dem",
         "many.dem:5: warning: scene \"R.Many\" can show 8200 objects at once, more than the 8192 a visible "
         "object table holds\n",
         0},
        {"control characters in names",
         {{"names.dem", names.c_str()}},
         "names.dem",
         "names.dem:4: error: FSHELL Error [@/gone\\x1b[2J.scn]: File does not exist!\n",
         1},
        {"a picture missing beside its scene script",
         {{"picture.dem", picture.c_str()}, {"sub/a.scn", "SCENE\nAddPreProcess Back PIXELMAP gone.png\n"}},
         "picture.dem",
         "picture.dem:4: note: loads sub\\a.scn\n"
         "sub\\a.scn:2: error: FSHELL Error [@/sub/gone.png]: File does not exist!\n",
         1},
        {"a demo that ends before its script does",
         {{"ends.dem", "DEMO\nWaitFor 1\nFlyTo 3\n"}},
         "ends.dem",
         "ends.dem:2: warning: the demo ends at 0.1 s, as nothing runs any more: the commands after this one are "
         "never read\n",
         0},
        {"no demo script",
         {{"not.dem", "SCENE\n"}},
         "not.dem",
         "not.dem: error: DEMO Error [not.dem]: Unknown file format!\n",
         1},
        {"bad usage", {}, "only-one-word", "", 2},
    };
    // Every row gets a fresh scratch folder, so files of one row cannot satisfy a name that
    // another row expects to be missing.
    for (const check_case_s& c : cases) {
        SCOPED_TRACE(c.title);
        scratch_dir_c scratch;
        for (const auto& [name, text] : c.files)
            scratch.write(std::string("SHOW/") + name, text);
        const std::string show = "'" + (scratch.path() / "SHOW").string() + "'";
        // The bad usage row is the one that must not get the show folder: with it, the command
        // line would have its two words and be valid. strcmp compares the text, since equal
        // literals need not share an address.
        const run_s run =
            inspect(scratch, std::string("check ") +
                                 (std::strcmp(c.arguments, "only-one-word") == 0 ? "" : show + " ") + c.arguments);
        EXPECT_EQ(run.exit_code, c.exit_code);
        if (c.expected) {
            std::string expected = c.expected;
            // Replaces the first '@' only, so an expected text can name the show folder once.
            // Texts without one are compared unchanged.
            if (const size_t at = expected.find('@'); at != std::string::npos)
                expected.replace(at, 1, (scratch.path() / "SHOW").string());
            EXPECT_EQ(run.out, expected);
        }
    }
}

TEST(kesto_inspect_check, a_name_in_another_case_works_from_the_archive_but_is_warned_of)
{
    scratch_dir_c scratch;
    scratch.write("show/cased.dem", "DEMO\nAddObject R GL_RENDERER WIDTH=64 HEIGHT=48\nR.AddObject A SCENE A.SCN\n");
    scratch.write("show/a.scn", "SCENE\n");
    const std::string archive = "'" + (scratch.path() / "show.qar").string() + "'";
    ASSERT_EQ(std::system((std::string(KESTO_QAR) + " pack '" + (scratch.path() / "show").string() + "' " + archive +
                           " >/dev/null")
                              .c_str()),
              0);
    // The archive finds the file in spite of the letter case, so there is no error and the exit
    // code stays 0.
    run_s run = inspect(scratch, "check " + archive + " cased.dem");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out,
              "cased.dem:3: warning: \"A.SCN\" is stored as \"a.scn\": the name matches only when letter case is "
              "ignored\n");
    // The same warning now decides the exit code, which lets a show be refused before it fails
    // from a folder.
    run = inspect(scratch, "check --strict " + archive + " cased.dem");
    EXPECT_EQ(run.exit_code, 1);
}

TEST(kesto_inspect_check, the_shipped_show_checks_clean)
{
    // Needed only as a place for the captured output: the show itself comes from the build folder
    // and has to be built before this test runs.
    scratch_dir_c scratch;
    const std::string show = "'" + std::string(KESTO_BINARY_DIR) + "/kesto-demo.qar'";
    // A sanitized check of one script takes a minute; the one with sound effects holds every scene.
    const std::vector<const char*> all = {"kesto-demo.dem", "kesto-demo-fps.dem", "kesto-demo-sfx.dem",
                                          "kesto-demo-sfx-fps.dem"};
    const std::vector<const char*> fullest = {"kesto-demo-sfx.dem"};
    for (const char* script : sanitized_build ? fullest : all) {
        // With --strict a mere warning fails the script as well. The checks below do not stop the
        // loop, so one run names all the scripts that have problems.
        const run_s run = inspect(scratch, "check --strict " + show + " " + script);
        EXPECT_EQ(run.exit_code, 0) << script;
        EXPECT_EQ(run.out, "") << script;
    }
}
