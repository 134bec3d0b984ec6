// An affine transform of row vectors: the three rows of its 3×3 part, then the translation row.
// A point p maps to p.x·r0 + p.y·r1 + p.z·r2 + t.
#pragma once

#include "math/vec3.h"

struct matrix34_c {
    vec3_c r0{1.0f, 0.0f, 0.0f};
    vec3_c r1{0.0f, 1.0f, 0.0f};
    vec3_c r2{0.0f, 0.0f, 1.0f};
    vec3_c t{};
};
