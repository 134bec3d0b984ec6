// The reciprocal square root the normalisations use. A plain division of the library's square root:
// at least as accurate as the processor's estimate, and the compiler picks the fast instruction.
#pragma once

#include <cmath>

inline float rsqrt(float x) { return 1.0f / std::sqrt(x); }
