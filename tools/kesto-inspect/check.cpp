// kesto-inspect check [--strict] SOURCE SCRIPT: follows a demo script over its whole timeline headless,
// as dump does for the loading phase, and prints every problem it meets in the form compilers use,
// going on past each command that ends in a fatal report.
#include "core/printable.h"
#include "core/string.h"
#include "demo/command_watch.h"
#include "demo/demo.h"
#include "fshell/qar.h"
#include "fshell/source.h"
#include "platform/installed_loopback.h"
#include "render/zbuffer_renderer.h"
#include "scene/aggregate.h"
#include "scene/emitter.h"
#include "stage/demo_object_types.h"
#include "stage/scene_object.h"
#include "tools/kesto-inspect/inspect_command.h"
#include "tools/kesto-inspect/offscreen_surface.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* usage_text = "[--strict] SOURCE SCRIPT";

// The demo is stepped a tenth of a second a frame, up to ten minutes of demo time.
constexpr uint32_t step_ms = 100;
constexpr uint32_t time_cap_ms = 10 * 60 * 1000;

struct fatal_unwind_s {};

// Time that moves only when the check steps it, so a run does not depend on the machine's speed.
class step_clock_c : public clock_i {
public:
    uint32_t milliseconds() override { return now; }
    uint32_t now = 0;
};

// The engine's report without the marks the player puts around it.
std::string report_text(bool is_error, const char* module, const char* object, const char* message)
{
    std::string line = format_report_line(is_error, module, object, message);
    if (line.rfind("*** ", 0) == 0)
        line.erase(0, 4);
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    return line;
}

// The object a command is sent to ("A.B" for "A.B.AddEvent"), or empty for the demo's own commands.
std::string target_of(const char* command)
{
    const char* dot = std::strrchr(command, '.');
    return dot ? std::string(command, static_cast<size_t>(dot - command)) : std::string();
}

const char* last_word(const char* command)
{
    const char* dot = std::strrchr(command, '.');
    return dot ? dot + 1 : command;
}

std::string where_of(const script_c& script) { return script.name + ":" + std::to_string(script.line); }

std::string seconds_text(uint32_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms / 1000.0);
    return text;
}

// Watches the demo's commands, to record each fatal report and go on, and every script read on the
// way, to know the file and line a fatal report comes from.
class checker_c : public command_watch_i, public script_watch_i {
public:
    explicit checker_c(bool strict_) : strict(strict_)
    {
        set_warning_output(&engine_warnings, nullptr, nullptr);
        previous_watch = script_c::set_watch(this);
        active = this;
    }
    ~checker_c() override
    {
        active = nullptr;
        script_c::set_watch(previous_watch);
        set_warning_output(nullptr, stderr, nullptr);  // the default again
    }

    void run(demo_c& demo, const script_c& script, const std::function<void()>& command) override;
    // A file was asked for by a name that matches a stored one only when letter case is ignored.
    void case_mismatch(const std::string& asked, const std::string& stored)
    {
        // The demo script itself is asked for before any script is open.
        const std::string where = open_scripts.empty() ? asked : where_of(*open_scripts.back());
        print(where, "warning",
              "\"" + asked + "\" is stored as \"" + stored + "\": the name matches only when letter case is ignored");
    }
    // The demo script's current command.
    std::string demo_where() const { return open_scripts.empty() ? std::string("?") : where_of(*open_scripts.front()); }
    void opened(const script_c& script) override { open_scripts.push_back(&script); }
    void command_done(const script_c& script) override;
    void closed(const script_c& script) override;

    // Called as a fatal report is made, while the scripts that lead to it are still open.
    static void on_fatal()
    {
        if (!active)
            return;
        active->fatal_chain.clear();
        for (const script_c* script : active->open_scripts)
            active->fatal_chain.push_back(where_of(*script));
    }

    void print(const std::string& where, const char* kind, const std::string& text)
    {
        // Names in the line come from files: their control characters never reach the terminal.
        std::printf("%s: %s: %s\n", printable(where.c_str()).c_str(), kind, printable(text.c_str()).c_str());
        if (std::strcmp(kind, "error") == 0)
            ++errors;
        else if (std::strcmp(kind, "warning") == 0)
            ++warnings;
    }
    // What the engine warned of since the last call, each as a warning at `where`.
    void flush_engine_warnings(const std::string& where);

    int exit_code() const { return errors > 0 || (strict && warnings > 0) ? 1 : 0; }

private:
    struct failed_object_s {
        std::string path;
        std::string made_at;
        bool followed = false;
    };

    failed_object_s* failed_object_behind(const script_c& script, const char* command);
    void check_parameters(const script_c& script, const std::string& where);
    void check_waits(const script_c& script, const std::string& where, const char* command);
    void check_visible_table(demo_c& demo, const std::string& path, const std::string& where);

    // The files loaded on the way from the demo's command to the one that failed, then the error.
    void print_fatal(const std::string& where, const std::string& text);

    static inline checker_c* active = nullptr;
    script_watch_i* previous_watch = nullptr;
    std::vector<const script_c*> open_scripts;  // the demo's own first
    std::vector<std::string> fatal_chain;
    bool strict;
    unsigned errors = 0;
    unsigned warnings = 0;
    std::string engine_warnings;
    std::vector<failed_object_s> failed_objects;
    float last_wait_for = 0.0f;
};

void checker_c::flush_engine_warnings(const std::string& where)
{
    size_t start = 0;
    while (start < engine_warnings.size()) {
        size_t stop = engine_warnings.find('\n', start);
        if (stop == std::string::npos)
            stop = engine_warnings.size();
        std::string line = engine_warnings.substr(start, stop - start);
        if (line.rfind("*** ", 0) == 0)
            line.erase(0, 4);
        if (!line.empty())
            print(where, "warning", line);
        start = stop + 1;
    }
    engine_warnings.clear();
}

checker_c::failed_object_s* checker_c::failed_object_behind(const script_c& script, const char* command)
{
    std::string target = target_of(command);
    if (target.empty() && equal_nocase(command, "RemoveObject") && script.find(1))
        target = script.find(1);
    for (failed_object_s& failed : failed_objects)
        if (target == failed.path || target.rfind(failed.path + ".", 0) == 0)
            return &failed;
    return nullptr;
}

void checker_c::command_done(const script_c& script)
{
    // The demo's own commands are checked as they run.
    if (!open_scripts.empty() && &script != open_scripts.front())
        check_parameters(script, where_of(script));
}

void checker_c::closed(const script_c& script)
{
    if (script.token_count > 0 && std::uncaught_exceptions() == 0)
        command_done(script);
    for (auto it = open_scripts.rbegin(); it != open_scripts.rend(); ++it)
        if (*it == &script) {
            open_scripts.erase(std::next(it).base());
            break;
        }
}

void checker_c::print_fatal(const std::string& where, const std::string& text)
{
    if (fatal_chain.size() < 2 || fatal_chain.front() != where) {
        print(where, "error", text);
        return;
    }
    for (size_t i = 1; i < fatal_chain.size(); ++i) {
        const std::string& inner = fatal_chain[i];
        print(fatal_chain[i - 1], "note", "loads " + inner.substr(0, inner.rfind(':')));
    }
    print(fatal_chain.back(), "error", text);
}

void checker_c::run(demo_c& demo, const script_c& script, const std::function<void()>& command)
{
    const std::string where = where_of(script);
    const char* name = script.params[0];
    bool failed = false;
    fatal_report_s report;
    fatal_chain.clear();
    try {
        command();
    } catch (const fatal_unwind_s&) {
        failed = true;
        report = take_fatal_report();
    }
    flush_engine_warnings(where);
    if (!failed) {
        check_parameters(script, where);
        check_waits(script, where, name);
        if (equal_nocase(last_word(name), "AddObject") && script.find(1)) {
            const std::string parent = target_of(name);
            check_visible_table(demo, parent.empty() ? script.find(1) : parent + "." + script.find(1), where);
        }
        return;
    }

    if (failed_object_s* behind = failed_object_behind(script, name)) {
        // The object was never made, so whatever is sent to it fails too: said once, not each time.
        if (!behind->followed)
            print(where, "note",
                  "\"" + behind->path + "\" could not be made (" + behind->made_at +
                      "); its later commands are skipped");
        behind->followed = true;
        return;
    }
    print_fatal(where, report_text(true, report.module.c_str(), report.object.c_str(), report.message.c_str()));
    if (equal_nocase(last_word(name), "AddObject") && script.find(1)) {
        const std::string parent = target_of(name);
        failed_objects.push_back({parent.empty() ? script.find(1) : parent + "." + script.find(1), where});
    }
}

void checker_c::check_parameters(const script_c& script, const std::string& where)
{
    for (unsigned i = 1; i < script.token_count; ++i) {
        if (script.is_malformed(i))
            print(where, "warning", std::string("malformed number: ") + script.params[i]);
        if (!script.is_named(i))
            continue;
        if (!script.names[i][0]) {
            print(where, "warning", std::string("parameter without a name: ") + script.params[i]);
            continue;
        }
        if (!script.was_read(i)) {
            print(where, "warning", std::string("unknown parameter ") + script.names[i]);
            continue;
        }
        // Every event takes its length from TIME; one below zero or not finite never ends.
        if (equal_nocase(script.names[i], "TIME")) {
            const float time = text_to_float(std::strchr(script.params[i], '=') + 1);
            if (!std::isfinite(time) || time < 0.0f)
                print(where, "warning", std::string(script.params[i]) + ": the event never ends");
        }
    }
}

void checker_c::check_waits(const script_c& script, const std::string& where, const char* command)
{
    if (equal_nocase(command, "ResetTimer")) {
        last_wait_for = 0.0f;
        return;
    }
    const bool wait_for = equal_nocase(command, "WaitFor");
    if ((!wait_for && !equal_nocase(command, "Wait")) || !script.find(1))
        return;
    const float time = text_to_float(script.find(1));
    if (!std::isfinite(time) || time < 0.0f) {
        print(where, "warning", std::string(command) + " " + script.find(1) + ": not a time to wait for");
        return;
    }
    if (!wait_for)
        return;
    if (time < last_wait_for)
        print(where, "warning", "WaitFor " + std::string(script.find(1)) + " is earlier than the wait before it");
    else
        last_wait_for = time;
}

// The most objects one frame of a scene can file into one visible table: every object, each particle
// of an emitter as many times as its particle object counts, and what a nested scene holds.
int64_t visible_at_most(const object_c& object)
{
    if (const auto* emitter = dynamic_cast<const emitter_c*>(&object)) {
        if (emitter->particle_count <= 0 || !emitter->particles[0].object)
            return 0;
        return int64_t{emitter->particle_count} * visible_at_most(*emitter->particles[0].object);
    }
    if (const auto* group = dynamic_cast<const aggregate_c*>(&object)) {
        int64_t count = 0;
        for (const object_c* inner = group->objects.first(); inner; inner = inner->next())
            count += visible_at_most(*inner);
        return count;
    }
    return 1;
}

// A scene the object just made has loaded, which can fill a visible table past its end: the show
// would end there with a fatal report, at whatever moment that many are in view.
void checker_c::check_visible_table(demo_c& demo, const std::string& path, const std::string& where)
{
    const auto* made = dynamic_cast<const scene_object_c*>(demo.find_object(path.c_str()));
    if (!made || !made->scene)
        return;
    const int64_t count = visible_at_most(*made->scene);
    if (count > zbuffer_renderer_c::visible_capacity)
        print(where, "warning",
              "scene \"" + path + "\" can show " + std::to_string(count) + " objects at once, more than the " +
                  std::to_string(zbuffer_renderer_c::visible_capacity) + " a visible object table holds");
}

std::string slashed(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    return name;
}

// Every name the source holds: an archive's members, or the files below a folder.
std::vector<std::string> stored_names(const char* source)
{
    std::vector<std::string> names;
    if (std::filesystem::is_directory(source)) {
        std::error_code failure;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source, failure))
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), source).generic_string());
        return names;
    }
    const qar_c archive(source);
    archive.for_each_entry([&](const qar_entry_s& entry) {
        names.push_back(slashed(entry.name));
        return true;
    });
    return names;
}

// Passes every file through to the source's own access, and tells the checker of each name that
// only matches ignoring letter case: an archive finds it all the same, a folder does not.
class case_watch_c : public illaccess_c {
public:
    case_watch_c(checker_c& checker_, std::vector<std::string> names_)
        : checker(checker_), names(std::move(names_)), inner(set_current_access(this))
    {
    }
    ~case_watch_c() override { set_current_access(inner); }

    int32_t size(const char* name) override
    {
        look_up(name);
        return inner->size(name);
    }
    int32_t read(const char* name, void* buffer, int32_t capacity) override
    {
        return inner->read(name, buffer, capacity);
    }
    std::string identity(const char* name) override { return inner->identity(name); }

private:
    void look_up(const char* name)
    {
        const std::string asked = slashed(name);
        const std::string* folded = nullptr;
        for (const std::string& stored : names) {
            if (stored == asked)
                return;
            if (!folded && equal_nocase(stored.c_str(), asked.c_str()))
                folded = &stored;
        }
        if (folded)
            checker.case_mismatch(asked, *folded);
    }

    checker_c& checker;
    std::vector<std::string> names;
    illaccess_c* inner;
};

int run(int argc, char** argv)
{
    bool strict = false;
    std::vector<char*> words;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--strict") == 0)
            strict = true;
        else
            words.push_back(argv[i]);
    }
    if (words.size() != 2) {
        std::fprintf(stderr, "usage: kesto-inspect check %s\n", usage_text);
        return 2;
    }
    // Each fatal report unwinds to the command that made it, which is recorded and skipped.
    set_fatal_handler([] {
        checker_c::on_fatal();
        throw fatal_unwind_s{};
    });
    checker_c checker(strict);
    const char* script_name = words[1];
    try {
        const source_c source(words[0]);
        const case_watch_c case_watch(checker, stored_names(words[0]));
        const installed_loopback_c audio;
        const std::unique_ptr<offscreen_window_c> window = make_offscreen_surface();
        step_clock_c clock;
        const auto types = demo_object_types();
        demo_c demo(window.get(), script_name, clock, types, &checker);
        // The whole timeline: frames advance, undrawn, until every command is read, the demo ends or the
        // cap is reached. Loads that can fail happen while advancing, so nothing needs drawing.
        while (!demo.script_finished()) {
            if (clock.now >= time_cap_ms) {
                checker.print(checker.demo_where(), "note",
                              "the check stops after " + seconds_text(clock.now) +
                                  " s of demo time; the commands "
                                  "after this one are not followed");
                break;
            }
            clock.now += step_ms;
            bool running = false;
            try {
                running = demo.advance();
            } catch (const fatal_unwind_s&) {
                const fatal_report_s report = take_fatal_report();
                checker.print(script_name, "error",
                              report_text(true, report.module.c_str(), report.object.c_str(), report.message.c_str()) +
                                  " (at " + seconds_text(clock.now) + " s)");
                break;
            }
            checker.flush_engine_warnings(script_name);
            if (!running && !demo.script_finished()) {
                checker.print(checker.demo_where(), "warning",
                              "the demo ends at " + seconds_text(clock.now) +
                                  " s, as nothing runs any more: the commands after this one are never read");
                break;
            }
        }
    } catch (const fatal_unwind_s&) {
        // The script itself could not be opened or is no demo script.
        const fatal_report_s report = take_fatal_report();
        checker.print(script_name, "error",
                      report_text(true, report.module.c_str(), report.object.c_str(), report.message.c_str()));
    }
    checker.flush_engine_warnings(script_name);
    return checker.exit_code();
}

const inspect_command_c command("check", usage_text, run);

}  // namespace
