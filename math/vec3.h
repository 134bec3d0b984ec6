// A point or direction: three floats, used as a row vector.
#pragma once

struct vec3_c {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
