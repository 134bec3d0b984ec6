/*
 * Interleaves a script with the objects it creates. Construction runs commands until the first
 * wait, then restarts the clock; each later frame fixes the time once, resumes the script if its
 * wait is over, and runs the objects. The wait target carries a pause from one frame to the next.
 */
#include "demo/demo.h"

#include "core/module_tags.h"
#include "core/table_words.h"
#include "demo/demo_commands.h"
#include "demo/memory_probe.h"
#include "math/random.h"

demo_c::demo_c(window_handle_t window, const char* script_name, clock_i& clock_, std::span<const object_type_s> types_,
               command_watch_i* watch_)
    : error_c(module_demo, script_name, error_oom_context), main_window(window), clock(clock_), types(types_),
      watch(watch_), script(script_name)
{
    object_name = script.name.c_str();
    // Every run draws the same random numbers, however many demos ran before it in this process.
    restart_random_generators();
    start_ms = clock.milliseconds();
    if (!script.read_header("DEMO"))
        fatal("Unknown file format!");
    run_commands();
    // Time stood at 0 while loading, so any wait for a positive time ended it. Restarting here
    // keeps the loading time out of the demo's time.
    start_ms = clock.milliseconds();
}

demo_c::~demo_c() { objects.destroy_all(); }

float demo_c::clock_seconds()
{
    // Unsigned subtraction survives the counter's wrap: a start of 4294967290 and a reading of 4
    // give 10 ms.
    const uint32_t elapsed = clock.milliseconds() - start_ms;
    return static_cast<float>(static_cast<double>(elapsed) * 0.001);
}

bool demo_c::frame()
{
    current_time = clock_seconds();
    run_commands();
    return objects.frame(current_time);
}

bool demo_c::advance()
{
    current_time = clock_seconds();
    run_commands();
    return objects.advance(current_time);
}

// At time 5, a target of 8 waits, while 3 is already past and is cleared at once. A target of 0 or
// less never waits.
bool demo_c::wait_until(float time)
{
    if (time > wait_target)
        wait_target = time;
    if (wait_target == 0.0f)
        return false;
    if (current_time < wait_target)
        return true;
    wait_target = 0.0f;
    return false;
}

void demo_c::run_commands()
{
    if (wait_target != 0.0f) {
        if (current_time < wait_target)
            return;
        wait_target = 0.0f;
    }
    // At the end of the script reading simply stops for good; the objects go on running.
    while (const char* command = script.read_command()) {
        if (!watch) {
            if (!objects.forward(*this, command, script) && run_own_command(command))
                return;
            continue;
        }
        // Stays false if the watch swallows a fatal report, so reading goes on with the next
        // command.
        bool waits = false;
        watch->run(*this, script,
                   [&] { waits = !objects.forward(*this, command, script) && run_own_command(command); });
        if (waits)
            return;
    }
}

namespace {

enum class own_e { reset_timer, wait_for, wait, free_memory, add_object, remove_object };

// This table also supplies demo_command_words, so a new command needs an entry here as well as its
// case in run_own_command.
const struct {
    const char* word;
    own_e what;
} own_commands[] = {
    {"ResetTimer", own_e::reset_timer}, {"WaitFor", own_e::wait_for},     {"Wait", own_e::wait},
    {"FreeMemory", own_e::free_memory}, {"AddObject", own_e::add_object}, {"RemoveObject", own_e::remove_object},
};

}  // namespace

std::vector<const char*> demo_command_words() { return table_words(own_commands); }

bool demo_c::run_own_command(const char* command)
{
    if (const auto* own = find_word(own_commands, command)) {
        switch (own->what) {
        case own_e::reset_timer:
            // Zeroed along with the start time so that the rest of this frame, both commands and
            // objects, already sees time 0.
            current_time = 0.0f;
            wait_target = 0.0f;
            start_ms = clock.milliseconds();
            return false;
        case own_e::wait_for: return wait_until(script.get_float(1));
        // Counts from the current frame's time, not from the previous target: "Wait 2" read in a
        // frame at 3.1 ends at 5.1, even if the wait before it was for 3.
        case own_e::wait: return wait_until(current_time + script.get_float(1));
        case own_e::free_memory: probe_free_memory(); return false;
        case own_e::add_object: add_object(); return false;
        case own_e::remove_object: objects.remove(script); return false;
        }
    }
    fatal(command, "Unknown command!");
}

void demo_c::add_object()
{
    const char* name = script.get_string(1);
    const char* type = script.get_string(2);
    if (const object_type_s* known = find_word(types, type)) {
        objects.append(known->make(*this, name, script).release());
        return;
    }
    fatal(type, "Unknown object type!");
}

demo_object_c* demo_c::find_object(const char* path)
{
    // "A.B.C" splits into "A" and "B.C", and the object A is asked for "B.C" as a whole.
    const dotted_name_c dotted(path);
    if (!dotted.rest)
        return objects.find(path);
    demo_object_c* object = objects.find(dotted.head);
    if (!object)
        fatal(dotted.head, "Object not found!");
    return object->find_child(dotted.rest);
}

void demo_c::dump(std::ostream& out) const
{
    const size_t kb = kilobytes(objects.memory_used());
    out << "DEMO \"" << script.name << "\" (" << kb << " kb)\nObjects: " << objects.count() << " (" << kb << " kb)\n";
    objects.dump_each(out);
}
