// Failure reporting: every failure in the system is a warning (shown, then the program goes on)
// or a fatal report (remembered, the main window torn down, the process ends, the report shown).
#pragma once

#include <cstdio>
#include <string>

// Where a report of one severity goes when the reporting layer has to show a message box.
// The platform layer implements it; the engine only knows this interface.
class report_window_i {
public:
    virtual ~report_window_i() = default;
    // Shows a modal box. False when no box could be shown (no display).
    virtual bool show_box(bool is_error, const char* caption, const char* body) = 0;
};

// The main window as a fatal report sees it: the window whose destruction tears the demo down.
class fatal_window_i {
public:
    virtual ~fatal_window_i() = default;
    // Destroys the window and runs the message loop until it quits.
    virtual void destroy_and_drain() = 0;
};

enum error_flags_e : unsigned {
    error_plain = 0,
    error_oom_context = 1,  // the object names out-of-memory reports while it lives
};

// The remembered fatal report: each text cut to the size of the report's fixed buffer for it.
struct fatal_report_s {
    std::string module;   // at most 31 characters
    std::string object;   // at most 259 characters
    std::string message;  // at most 255 characters; empty means no report
};

class error_c {
public:
    explicit error_c(const char* module);
    error_c(const char* module, const char* object_name);
    error_c(const char* module, const char* object_name, error_flags_e flags);
    error_c(const char* module, error_flags_e flags);
    explicit error_c(error_flags_e flags);
    virtual ~error_c();

    error_c(const error_c&) = delete;
    error_c& operator=(const error_c&) = delete;

    [[noreturn]] void fatal(const char* message) const;
    [[noreturn]] void fatal(const char* object, const char* message) const;
    void warning(const char* message) const;
    void warning(const char* object, const char* message) const;

    const char* module;
    const char* object_name;
    error_c* previous_oom;  // this object itself when it is not an out-of-memory context

private:
    void make_oom_context();
};

// A fatal report never returns. One made without a message is shown as "Unknown error!".
[[noreturn]] void fatal(const char* module, const char* object, const char* message);
[[noreturn]] void fatal(const char* module, const char* message);
[[noreturn]] void fatal(const char* message);
void warning(const char* module, const char* object, const char* message);
void warning(const char* module, const char* message);
void warning(const char* message);

// Output configuration. Each argument may be none; all three outputs of a severity change at once.
// A text buffer is emptied when it is given and grows with every report.
void set_warning_output(std::string* text_buffer, std::FILE* stream, report_window_i* window);
void set_error_output(std::string* text_buffer, std::FILE* stream, report_window_i* window);
fatal_window_i* set_fatal_window(fatal_window_i* window);

// How a fatal report ends once it is remembered. The default does what the player needs: destroy the
// fatal window if there is one and drain its messages, then exit with code 255. Tools exit with 1 and
// tests throw; the handler must not return.
using fatal_handler_t = void (*)();
fatal_handler_t set_fatal_handler(fatal_handler_t handler);

// The remembered fatal report, emptied, so that the exit-time printer shows nothing more.
fatal_report_s take_fatal_report();

// The text line of one report, as the text buffer and the stream show it (without the stream's
// extra line feed before errors).
std::string format_report_line(bool is_error, const char* module, const char* object, const char* message);
