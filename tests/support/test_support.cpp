/*
 * Carries out the shared test helpers, several of which change state of the whole process: the
 * fatal handler, the working directory and the environment. Each of these notes the old value,
 * sets its own and puts the old one back at the end, so nested uses must end in reverse order. The
 * remaining helpers find test data, read files and run shell commands.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct fatal_thrown_s {
    fatal_report_s report;
};

// Leaves the reporting code by an exception, since a fatal handler must not return; the report
// travels inside it to catch_fatal.
[[noreturn]] void throw_fatal() { throw fatal_thrown_s{take_fatal_report()}; }

}  // namespace

fatal_report_s catch_fatal(const std::function<void()>& body)
{
    const fatal_handler_t previous = set_fatal_handler(throw_fatal);
    try {
        body();
    } catch (const fatal_thrown_s& thrown) {
        set_fatal_handler(previous);
        return thrown.report;
    } catch (...) {
        // Some other exception, perhaps a failed test's own: the old handler goes back before it
        // travels on, or later fatal reports would still throw.
        set_fatal_handler(previous);
        throw;
    }
    set_fatal_handler(previous);
    ADD_FAILURE() << "expected a fatal report, but the code returned";
    return {};
}

scratch_dir_c::scratch_dir_c()
{
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kesto-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch directory");
    root = pattern;
}

scratch_dir_c::~scratch_dir_c()
{
    // The overload with an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path scratch_dir_c::write(const std::string& name, const std::string& bytes) const
{
    const std::filesystem::path file = root / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

working_dir_c::working_dir_c(const std::filesystem::path& dir) : previous(std::filesystem::current_path())
{
    std::filesystem::current_path(dir);
}

working_dir_c::~working_dir_c() { std::filesystem::current_path(previous); }

std::filesystem::path test_data(const std::string& name) { return std::filesystem::path(KESTO_TEST_DATA) / name; }

namespace {

std::filesystem::path shared_test_data_dir()
{
    const char* chosen = std::getenv("KESTO_SHARED_TESTDATA");
    // A variable that is set but empty counts as unset.
    return chosen && *chosen ? chosen : KESTO_SHARED_TESTDATA;
}

}  // namespace

std::filesystem::path shared_test_data(const std::string& name) { return shared_test_data_dir() / name; }

bool have_shared_test_data() { return std::filesystem::is_directory(shared_test_data_dir()); }

environment_c::environment_c(const char* name_, const char* value) : name(name_)
{
    const char* before = std::getenv(name);
    had_before = before != nullptr;
    if (had_before)
        saved = before;
    setenv(name, value, 1);
}

environment_c::~environment_c()
{
    if (had_before)
        setenv(name, saved.c_str(), 1);
    else
        unsetenv(name);
}

std::string read_whole_file(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

command_result_s run_command(const std::string& command)
{
    command_result_s result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status and stays at -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
