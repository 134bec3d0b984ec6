#include "tools/kesto-preview/preview.h"

#include "core/error.h"
#include "tools/option_values.h"

#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// How often the title is rewritten, and how long saves must rest before they reload.
constexpr auto title_period = std::chrono::milliseconds(250);
constexpr auto settle_period = std::chrono::milliseconds(150);
// Seconds a demo may be sought to: the clock counts 32-bit milliseconds.
constexpr double latest_seconds = 4.0e6;

[[noreturn]] void throw_fatal() { throw preview_fatal_s{}; }

uint32_t to_ms(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    return static_cast<uint32_t>(std::llround(std::min(seconds, latest_seconds) * 1000.0));
}

}  // namespace

void set_preview_fatal_handler() { set_fatal_handler(throw_fatal); }

bool parse_preview_options(int argc, char** argv, preview_options_s& options, std::string& error)
{
    std::vector<const char*> positional;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--size") {
            if (i + 1 >= argc || !read_size(argv[++i], options.width, options.height)) {
                error = "--size takes WIDTHxHEIGHT, each from 1 to 16384";
                return false;
            }
        } else if (arg == "--") {
            for (++i; i < argc; ++i)
                positional.push_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() != 2) {
        error = "SOURCE and SCRIPT are needed";
        return false;
    }
    options.source = positional[0];
    options.script = positional[1];
    return true;
}

std::string preview_title(const std::string& script, double seconds, const char* state, int fps,
                          const std::string& report)
{
    char middle[96];
    std::snprintf(middle, sizeof middle, " \u2014 %.2f s \u2014 %s \u2014 %d fps", seconds, state, fps);
    std::string title = script + middle;
    if (!report.empty())
        title += " \u2014 " + report;
    return title;
}

preview_c::preview_c(const preview_options_s& options_, std::span<const object_type_s> types_, preview_sound_c& sound_)
    : options(options_), types(types_), sound(sound_)
{
}

preview_c::~preview_c() { on_destroy(); }

void preview_c::on_create(sdl_window_c& created)
{
    window = &created;
    reload(0.0);
    show_title(true);
}

void preview_c::on_destroy()
{
    demo.reset();
    source.reset();
}

double preview_c::seconds() { return static_cast<double>(clock.milliseconds()) / 1000.0; }

void preview_c::reload(double at)
{
    auto copy = std::make_unique<source_copy_c>(options.source);
    if (!copy->ok()) {
        report = "kesto-preview: " + copy->error();
        std::fprintf(stderr, "%s\n", report.c_str());
        return;
    }
    const uint32_t ms = to_ms(at);
    if (load(*copy, ms)) {
        good = std::move(copy);
        report.clear();
        return;
    }
    // The broken files are left for the next save; the last good copy plays on at the same time.
    const std::string failure = report;
    if (good)
        load(*good, ms);
    else
        clock.hold(ms);
    report = failure;
}

void preview_c::seek(double at)
{
    const uint32_t ms = to_ms(at);
    // Straight after a seek the demo stands where a catch-up from its start left it, so a seek further
    // on goes on from there: Page Down pressed four times costs one catch-up, not four.
    if (demo && !ended && caught_up_to && ms >= *caught_up_to)
        catch_up_from(*caught_up_to, ms);
    else if (good)
        load(*good, ms);
}

bool preview_c::load(const source_copy_c& copy, uint32_t ms)
{
    demo.reset();
    source.reset();
    ended = false;
    caught_up_to.reset();
    clock.hold(0);
    sound.restart();
    try {
        source = std::make_unique<source_c>(copy.path().c_str());
        demo = std::make_unique<demo_c>(window, options.script.c_str(), clock, types);
    } catch (const preview_fatal_s&) {
        return drop_demo(ms);
    }
    return catch_up_from(0, ms);
}

bool preview_c::catch_up_from(uint32_t from, uint32_t ms)
{
    try {
        // Frames before the target are advanced, with the script and events reading the fixed-step
        // clock, but never drawn; the first frame drawn is the target's. A long catch-up tells its
        // progress in the title.
        ended = !catch_up(*demo, clock, sound, from, ms, [this] { show_title(false, "seeking"); });
    } catch (const preview_fatal_s&) {
        return drop_demo(ms);
    }
    caught_up_to = ms;
    if (playing)
        clock.run_from(ms);
    return true;
}

bool preview_c::drop_demo(uint32_t ms)
{
    const fatal_report_s taken = take_fatal_report();
    std::string line = format_report_line(true, taken.module.c_str(), taken.object.c_str(), taken.message.c_str());
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    report = line;
    std::fprintf(stderr, "\n%s\n", report.c_str());
    std::fflush(stderr);
    demo.reset();
    source.reset();
    caught_up_to.reset();
    clock.hold(ms);
    return false;
}

bool preview_c::on_frame()
{
    if (watcher && watcher->changed()) {
        change_pending = true;
        changed_at = std::chrono::steady_clock::now();
    }
    if (change_pending && std::chrono::steady_clock::now() - changed_at >= settle_period) {
        change_pending = false;
        reload(seconds());
        show_title(true);
    }
    if (demo && !ended) {
        try {
            // The sound up to this frame is mixed before the frame runs, so that a sound it starts is
            // heard from the frame's time.
            sound.mix_until(clock.milliseconds(), true);
            caught_up_to.reset();
            if (demo->frame()) {
                ++frames_shown;
            } else {
                ended = true;
                playing = false;
                clock.hold(clock.milliseconds());
            }
        } catch (const preview_fatal_s&) {
            // A fatal report while playing drops the demo; a seek, R or the next save loads it again.
            drop_demo(clock.milliseconds());
        }
    }
    // Nothing moves while paused, ended or without a demo: the pump need not spin.
    if (!demo || ended || !playing)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    show_title(false);
    return true;
}

void preview_c::on_key(window_key_e key)
{
    switch (key) {
    case window_key_e::space:
        if (ended) {
            playing = true;
            seek(0.0);
        } else if (playing) {
            playing = false;
            clock.hold(clock.milliseconds());
            sound.silence();
        } else {
            playing = true;
            clock.run_from(clock.milliseconds());
        }
        break;
    case window_key_e::left: seek(seconds() - 5.0); break;
    case window_key_e::right: seek(seconds() + 5.0); break;
    case window_key_e::page_up: seek(seconds() - 30.0); break;
    case window_key_e::page_down: seek(seconds() + 30.0); break;
    case window_key_e::home: seek(0.0); break;
    case window_key_e::r: reload(seconds()); break;
    case window_key_e::q: window->destroy(); return;
    }
    show_title(true);
}

void preview_c::show_title(bool now, const char* state)
{
    const auto at = std::chrono::steady_clock::now();
    const auto elapsed = at - title_at;
    if (!now && elapsed < title_period)
        return;
    if (elapsed >= title_period) {
        const double ms = static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        fps = ms > 0.0 && ms < 10000.0 ? static_cast<int>(std::lround(frames_shown * 1000.0 / ms)) : 0;
        frames_shown = 0;
        title_at = at;
    }
    if (window)
        window->set_title(preview_title(options.script, seconds(),
                                        state                       ? state
                                        : playing && !ended && demo ? "playing"
                                                                    : "paused",
                                        fps, report));
}
