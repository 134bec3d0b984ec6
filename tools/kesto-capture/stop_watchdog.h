// A stop signal that comes while a load or a frame takes long: the capture looks at the signal only
// between frames, so after a grace period the files are finished from here, as far as the capture
// got, and the process ends, instead of after a frame that may take minutes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class stop_watchdog_c {
public:
    // `finish` finishes what was written and returns the exit code; it runs on the watchdog's thread,
    // with the files held, while the capture is stuck in its frame.
    stop_watchdog_c(std::chrono::milliseconds grace, std::function<int()> finish);
    // Stops watching, if the capture has not said so.
    ~stop_watchdog_c();
    stop_watchdog_c(const stop_watchdog_c&) = delete;
    stop_watchdog_c& operator=(const stop_watchdog_c&) = delete;

    // Held by the capture while it writes a frame's picture and sound, so that the watchdog never
    // finishes a file in the middle of a write.
    std::unique_lock<std::mutex> hold_files() { return std::unique_lock<std::mutex>(files); }
    // The capture stops by itself and finishes its own files: the watchdog does nothing more.
    void stand_down();

private:
    void watch();

    const std::chrono::milliseconds grace;
    const std::function<int()> finish;
    std::mutex files;
    std::mutex state;
    std::condition_variable changed;
    bool stood_down = false;  // under `files` and `state`
    std::thread thread;
};
