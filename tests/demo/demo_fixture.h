// A demo over a script written to a scratch directory, run on a hand-set clock with the test types.
#pragma once

#include "demo/demo.h"
#include "tests/support/demo_test_types.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

class demo_test : public ::testing::Test {
protected:
    void SetUp() override { test_log.clear(); }
    void TearDown() override
    {
        demo.reset();
        test_log.clear();
    }

    // Builds the demo (running its loading phase) over `script`, read as "test.dem".
    void start(const std::string& script)
    {
        scratch.write("test.dem", script);
        // Out-of-memory contexts nest: the old demo goes before the new one comes.
        demo.reset();
        demo = std::make_unique<demo_c>(nullptr, "test.dem", clock, test_object_types);
        loaded_ms = clock.ms - clock.step;
    }
    // One frame with the clock at `seconds` after the end of loading.
    bool frame_at(double seconds)
    {
        clock.ms = loaded_ms + static_cast<uint32_t>(seconds * 1000.0 + 0.5);
        return demo->frame();
    }

    bool has(const char* path) { return demo->find_object(path) != nullptr; }
    std::string dump() const
    {
        std::ostringstream out;
        demo->dump(out);
        return out.str();
    }
    // The log since the last call.
    std::vector<std::string> take_log()
    {
        std::vector<std::string> log;
        log.swap(test_log);
        return log;
    }

    scratch_dir_c scratch;
    working_dir_c here{scratch.path()};
    fake_clock_c clock;
    uint32_t loaded_ms = 0;  // the clock when loading ended: demo time 0
    std::unique_ptr<demo_c> demo;
};

using log_t = std::vector<std::string>;
