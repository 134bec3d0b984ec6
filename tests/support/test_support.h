// What every test suite shares: fatal reports caught in-process, scratch directories, test data.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <functional>
#include <string>

// Runs `body`, which must end in a fatal report, and returns that report. A body that returns
// normally fails the test and yields an empty report.
fatal_report_s catch_fatal(const std::function<void()>& body);

#define EXPECT_FATAL(statement, module_, object_, message_)                                                            \
    do {                                                                                                               \
        const fatal_report_s kesto_report = catch_fatal([&] { statement; });                                           \
        EXPECT_EQ(kesto_report.module, module_);                                                                       \
        EXPECT_EQ(kesto_report.object, object_);                                                                       \
        EXPECT_EQ(kesto_report.message, message_);                                                                     \
    } while (0)

// A fresh directory, removed with everything in it when the object goes.
class scratch_dir_c {
public:
    scratch_dir_c();
    ~scratch_dir_c();
    const std::filesystem::path& path() const { return root; }
    // Writes `bytes` to `name` below the directory, creating folders as needed; returns the path.
    std::filesystem::path write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path root;
};

// Makes `dir` the process's working directory for the object's life.
class working_dir_c {
public:
    explicit working_dir_c(const std::filesystem::path& dir);
    ~working_dir_c();

private:
    std::filesystem::path previous;
};

// Sets an environment variable for the object's life.
class environment_c {
public:
    environment_c(const char* name, const char* value);
    ~environment_c();
    environment_c(const environment_c&) = delete;
    environment_c& operator=(const environment_c&) = delete;

private:
    const char* name;
    bool had_before;
    std::string saved;
};

// Our own small fixtures, and the real files of the shared test data: the folder KESTO_SHARED_TESTDATA
// names at run time, else ../shared/testdata beside the checkout.
std::filesystem::path test_data(const std::string& name);
std::filesystem::path shared_test_data(const std::string& name);
bool have_shared_test_data();

// What a test that needs the shared files says as it skips without them; ./test.sh counts it.
constexpr const char* shared_test_data_absent = "shared test data absent";
#define SKIP_WITHOUT_SHARED_TEST_DATA()                                                                                \
    if (!have_shared_test_data())                                                                                      \
    GTEST_SKIP() << shared_test_data_absent

// The sanitized build runs every test but the few whole-show runs it would take minutes over; those
// skip there with this text and run in the normal build.
#ifdef KESTO_SANITIZED
constexpr bool sanitized_build = true;
#else
constexpr bool sanitized_build = false;
#endif
constexpr const char* left_to_the_normal_build = "too slow under the sanitizers: run in the normal build";

std::string read_whole_file(const std::filesystem::path& path);

// What a shell command writes to standard output, and its exit status (-1 when it cannot run).
struct command_result_s {
    std::string output;
    int status = -1;
};
command_result_s run_command(const std::string& command);
