// Watches each command of a demo script as it runs. A checking tool runs every command inside its
// watch, to record what went wrong and go on; without a watch the demo runs each command directly.
#pragma once

#include <functional>

class demo_c;
class script_c;

class command_watch_i {
public:
    virtual ~command_watch_i() = default;
    // Runs `command`, the current command of `demo`'s script. The watch may swallow a fatal report.
    virtual void run(demo_c& demo, const script_c& script, const std::function<void()>& command) = 0;
};
