// The 16-float form of an affine transform, as the renderer loads it: rows (r0, 0), (r1, 0), (r2, 0), (t, 1).
#pragma once

struct matrix44_c {
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};
