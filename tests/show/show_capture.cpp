/*
 * Runs the capture program on the demo as a child process and returns the folder of its frames,
 * which lies inside the caller's scratch folder, along with a failure text taken from the child's
 * error output.
 */
#include "tests/show/show_capture.h"

#include "tests/support/child_process.h"

show_capture_s capture_show(const scratch_dir_c& scratch, int fps)
{
    show_capture_s result{scratch.path() / "frames", {}};
    child_process_c::options_s options;
    // No stored display mode: the renderer takes the capture's desktop.
    options.env = {"XDG_CONFIG_HOME=" + scratch.path().string()};
    options.stdout_path = scratch.path() / "out.txt";
    options.stderr_path = scratch.path() / "err.txt";
    child_process_c capture({std::string(KESTO_BINARY_DIR) + "/kesto-capture", "--size", "160x120", "--fps",
                             std::to_string(fps), "--frames", result.frames.string(),
                             std::string(KESTO_BINARY_DIR) + "/kesto-demo.qar", "kesto-demo.dem"},
                            options);
    // Only a started process has an exit code to wait for; anything but 0 counts as failure.
    if (!capture.started())
        result.failure = "kesto-capture did not start";
    else if (capture.wait(500) != 0)
        result.failure = "kesto-capture failed: " + read_whole_file(scratch.path() / "err.txt");
    return result;
}
