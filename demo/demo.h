// The demo: runs one demo script against a clock. Each frame it reads commands up to a point in time
// that has not come yet, then lets every top-level object do its frame's work. It ends when no object
// has anything left running.
#pragma once

#include "core/error.h"
#include "demo/clock.h"
#include "demo/command_watch.h"
#include "demo/object_list.h"
#include "demo/object_type.h"
#include "demo/script.h"
#include "demo/window_handle.h"

#include <cstdint>
#include <ostream>
#include <span>

class demo_c : public error_c {
public:
    // Opens the script, checks its "DEMO" header and runs the loading phase: commands up to the first
    // wait for a time above 0, however long they take. Demo time 0 is the moment loading ends.
    // `types` are the types "AddObject" can create; the table must outlive the demo. A watch, when
    // given, runs every command and must outlive the demo.
    demo_c(window_handle_t window, const char* script_name, clock_i& clock, std::span<const object_type_s> types,
           command_watch_i* watch = nullptr);
    // Destroys the objects, the last created first, then the script.
    ~demo_c() override;

    // One frame: reads the clock once, reads commands, runs every top-level object. False once nothing
    // runs any more: the demo is over.
    bool frame();
    // The same frame with its objects only advanced (see demo_object_c::advance): run in the steps
    // a run would take, it brings the demo to a time as drawing every frame would, without the pixels.
    bool advance();

    // A top-level object by name, or with "A.B" the child B of the top-level object A. Only the first
    // dot splits. A missing A before a dot is fatal; a missing object without a dot gives none.
    demo_object_c* find_object(const char* path);

    // "DEMO", the script's name, the objects and their memory, then each object's own dump.
    void dump(std::ostream& out) const;

    // The demo time of the current frame, in seconds; objects and events take it when they are made.
    float now() const { return current_time; }
    window_handle_t window() const { return main_window; }
    // Whether every command of the script has been read and run.
    bool script_finished() const { return script.finished(); }

private:
    // True when the script must wait: reading stops for this frame.
    bool wait_until(float time);
    void run_commands();
    // Runs one of the demo's own commands; true when the script must wait.
    bool run_own_command(const char* command);
    void add_object();
    float clock_seconds();

    window_handle_t main_window;
    clock_i& clock;
    std::span<const object_type_s> types;
    command_watch_i* watch;
    script_c script;
    object_list_c objects;  // declared after the script, so destroyed before it
    uint32_t start_ms = 0;
    float current_time = 0.0f;
    float wait_target = 0.0f;  // 0: no wait pending
};
