// The shipped show captured whole at 160 x 120 into a scratch folder, as the show's tests look at it.
#pragma once

#include "tests/support/test_support.h"

#include <filesystem>
#include <string>

// Runs kesto-capture at fps frames a second: the folder of its frames, and what it said when it failed
// (empty when it went well).
struct show_capture_s {
    std::filesystem::path frames;
    std::string failure;
};
show_capture_s capture_show(const scratch_dir_c& scratch, int fps);
