// The folder of real files some benchmarks time: the one KESTO_SHARED_TESTDATA names at run time,
// else ../shared/testdata beside the checkout.
#pragma once

#include <cstdlib>
#include <filesystem>

inline std::filesystem::path shared_test_data_dir()
{
    const char* chosen = std::getenv("KESTO_SHARED_TESTDATA");
    return chosen && *chosen ? chosen : KESTO_SHARED_TESTDATA;
}
