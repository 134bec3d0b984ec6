// Comparing vectors and matrices component by component within a tolerance.
#pragma once

#include "math/matrix34.h"

#include <gtest/gtest.h>

#include <cmath>

// A difference equal to the tolerance still passes, and a NaN in either vector fails, because
// every comparison with NaN is false.
inline testing::AssertionResult vec_near(const vec3_c& actual, const vec3_c& expected, float tolerance = 1e-5f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Compares the three rows r0 to r2 and then t, each through vec_near, and stops at the first that
// differs; its message is extended with that row's label, such as "in row t" for i = 3.
inline testing::AssertionResult matrix_near(const matrix34_c& actual, const matrix34_c& expected,
                                            float tolerance = 1e-5f)
{
    const char* rows[] = {"r0", "r1", "r2", "t"};
    for (int i = 0; i < 4; ++i) {
        const vec3_c& row_a = i == 0 ? actual.r0 : i == 1 ? actual.r1 : i == 2 ? actual.r2 : actual.t;
        const vec3_c& row_e = i == 0 ? expected.r0 : i == 1 ? expected.r1 : i == 2 ? expected.r2 : expected.t;
        if (testing::AssertionResult near = vec_near(row_a, row_e, tolerance); !near)
            return near << " in row " << rows[i];
    }
    return testing::AssertionSuccess();
}
