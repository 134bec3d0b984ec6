/*
 * Turns reports into text and sends them to the outputs set for their severity. A warning is
 * emitted at once. A fatal report is cut, remembered and passed to the fatal handler; with the
 * default handler the window is torn down first, and the report is emitted by a function that runs
 * at process exit. Error objects add their module and object name to a report, and can also become
 * the context that names out-of-memory failures. The outputs, the handler and the single
 * remembered report are shared by the whole process.
 */
#include "core/error.h"

#include "core/printable.h"

#include <cstdlib>
#include <new>

namespace {

// The capacities count the closing zero of a C string, so cut keeps one character less.
constexpr size_t module_capacity = 32;
constexpr size_t object_capacity = 260;
constexpr size_t message_capacity = 256;
constexpr const char* unknown_error = "Unknown error!";

// The outputs of one severity. Each may be null and is then skipped; none is owned here.
struct outputs_s {
    std::string* text_buffer = nullptr;
    std::FILE* stream = nullptr;
    report_window_i* window = nullptr;
};

// Before the application configures anything, both severities go to standard error only.
outputs_s warning_outputs{nullptr, stderr, nullptr};
outputs_s error_outputs{nullptr, stderr, nullptr};
fatal_window_i* fatal_window = nullptr;
fatal_report_s remembered;
bool printer_registered = false;
// Head of a chain of contexts linked through previous_oom, the newest first; null when there is
// none.
const error_c* oom_context = nullptr;
std::new_handler handler_before_oom = nullptr;

// A fatal report is a failure however far the player got: the exit code is never 0.
[[noreturn]] void end_as_the_player_does()
{
    // The window is taken out before it is destroyed, so a second fatal report raised while
    // messages drain finds none and does not destroy it again.
    if (fatal_window_i* window = set_fatal_window(nullptr))
        window->destroy_and_drain();
    // A normal exit, not an abort, because the remembered report is shown by a function registered
    // with atexit.
    std::exit(255);
}

fatal_handler_t fatal_handler = end_as_the_player_does;

bool present(const char* text) { return text && *text; }

// Gives an empty string for null. A text of 40 characters with a capacity of 32 keeps its first
// 31.
std::string cut(const char* text, size_t capacity)
{
    if (!text)
        return {};
    std::string s(text);
    if (s.size() >= capacity)
        s.resize(capacity - 1);
    return s;
}

void emit(bool is_error, const outputs_s& out, const char* module, const char* object, const char* message)
{
    const std::string line = format_report_line(is_error, module, object, message);
    if (out.text_buffer)
        out.text_buffer->append(line);
    if (out.stream) {
        if (is_error)
            std::fputc('\n', out.stream);
        std::fputs(line.c_str(), out.stream);
        std::fflush(out.stream);
    }
    // A box splits the report: module "QAR" and object "a.txt" give the caption "QAR Error" and a
    // body starting with "[a.txt]". The fallback below is skipped when the stream is already
    // standard error, which would otherwise show the line twice.
    if (out.window) {
        const char* kind = is_error ? "Error" : "Warning";
        const std::string caption = present(module) ? printable(module) + " " + kind : std::string(kind);
        const std::string body =
            present(object) ? "[" + printable(object) + "]\n\n" + printable(message) : printable(message);
        // A report is never lost: without a display it goes to standard error as a stream would show it.
        if (!out.window->show_box(is_error, caption.c_str(), body.c_str()) && out.stream != stderr) {
            if (is_error)
                std::fputc('\n', stderr);
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
    }
}

void print_remembered_at_exit()
{
    if (remembered.message.empty())
        return;
    // Copied before clearing, because emit receives pointers into these strings. Clearing first
    // also means that the report is not shown a second time.
    const fatal_report_s report = remembered;
    remembered = {};
    emit(true, error_outputs, report.module.c_str(), report.object.c_str(), report.message.c_str());
}

// Exit functions run in reverse order of registration, together with the destructors of static
// objects, so static objects completed after this call are gone before the report is shown.
void register_printer()
{
    if (printer_registered)
        return;
    printer_registered = true;
    std::atexit(print_remembered_at_exit);
}

// Called by operator new when memory runs out. The context is not null here, since set_oom_context
// installs this handler with the first context and removes it with the last.
void on_out_of_memory() { fatal(oom_context->module, oom_context->object_name, "Out of memory!"); }

void set_oom_context(const error_c* context)
{
    // Only the steps from no context to one and back touch the handler. Nested contexts leave it
    // alone, so handler_before_oom keeps the handler from before the first.
    if (context && !oom_context)
        handler_before_oom = std::set_new_handler(on_out_of_memory);
    else if (!context && oom_context)
        std::set_new_handler(handler_before_oom);
    oom_context = context;
}

}  // namespace

// Null and empty names both count as absent. Module "DEMO" and object "cube" with a warning give
// "*** DEMO Warning [cube]: " and then the text.
std::string format_report_line(bool is_error, const char* module, const char* object, const char* message)
{
    // Object names come from files: their control characters are shown, never sent to a terminal.
    const std::string kind = is_error ? "Error" : "Warning";
    const std::string text = printable(message);
    if (present(module) && present(object))
        return "*** " + printable(module) + " " + kind + " [" + printable(object) + "]: " + text + "\n";
    if (present(module))
        return "*** " + printable(module) + " " + kind + ": " + text + "\n";
    if (present(object))
        return "*** " + kind + " [" + printable(object) + "]: " + text + "\n";
    return "*** " + kind + ": " + text + "\n";
}

error_c::error_c(const char* module) : error_c(module, nullptr, error_plain) {}

error_c::error_c(const char* module, const char* object_name) : error_c(module, object_name, error_plain) {}

error_c::error_c(const char* module, error_flags_e flags) : error_c(module, nullptr, flags) {}

error_c::error_c(error_flags_e flags) : error_c(nullptr, nullptr, flags) {}

// Only the pointers are kept, so both texts must outlive the object. Pointing previous_oom at the
// object itself marks it as no context.
error_c::error_c(const char* module_, const char* object_name_, error_flags_e flags)
    : module(module_), object_name(object_name_), previous_oom(this)
{
    register_printer();
    if (flags & error_oom_context)
        make_oom_context();
}

void error_c::make_oom_context()
{
    // Becomes the former context or null, either of which differs from this object and tells the
    // destructor to restore it.
    previous_oom = const_cast<error_c*>(oom_context);
    set_oom_context(this);
}

// Contexts must end in the reverse order of their creation: with A and then B, ending B brings
// back A, and ending A brings back the earlier handler.
error_c::~error_c()
{
    if (previous_oom != this)
        set_oom_context(previous_oom);
}

void error_c::fatal(const char* message) const { ::fatal(module, object_name, message); }

void error_c::fatal(const char* object, const char* message) const { ::fatal(module, object, message); }

void error_c::warning(const char* message) const { ::warning(module, object_name, message); }

void error_c::warning(const char* object, const char* message) const { ::warning(module, object, message); }

void fatal(const char* module, const char* object, const char* message)
{
    // A fatal report can come before any error object exists, so the exit printer is registered
    // here too.
    register_printer();
    // The texts are copied before the handler runs, since tearing things down may free the names
    // they point to.
    remembered.module = cut(module, module_capacity);
    remembered.object = cut(object, object_capacity);
    // An empty message would mean no report: a fatal report without one still says that something failed.
    remembered.message = present(message) ? cut(message, message_capacity) : unknown_error;
    fatal_handler();
    std::abort();  // a handler that returns breaks the promise that fatal never does
}

void fatal(const char* module, const char* message) { fatal(module, nullptr, message); }

void fatal(const char* message) { fatal(nullptr, nullptr, message); }

// A null message drops the warning, while an empty one is still emitted.
void warning(const char* module, const char* object, const char* message)
{
    if (message)
        emit(false, warning_outputs, module, object, message);
}

void warning(const char* module, const char* message) { warning(module, nullptr, message); }

void warning(const char* message) { warning(nullptr, nullptr, message); }

void set_warning_output(std::string* text_buffer, std::FILE* stream, report_window_i* window)
{
    if (text_buffer)
        text_buffer->clear();
    warning_outputs = {text_buffer, stream, window};
}

// The outputs must stay valid until they are replaced or, for errors, until the exit printer has
// run.
void set_error_output(std::string* text_buffer, std::FILE* stream, report_window_i* window)
{
    if (text_buffer)
        text_buffer->clear();
    error_outputs = {text_buffer, stream, window};
}

fatal_window_i* set_fatal_window(fatal_window_i* window)
{
    fatal_window_i* previous = fatal_window;
    fatal_window = window;
    return previous;
}

// Null brings back the default, and the returned handler can be passed in again to restore it.
fatal_handler_t set_fatal_handler(fatal_handler_t handler)
{
    const fatal_handler_t previous = fatal_handler;
    fatal_handler = handler ? handler : end_as_the_player_does;
    return previous;
}

fatal_report_s take_fatal_report()
{
    fatal_report_s report = remembered;
    remembered = {};
    return report;
}
