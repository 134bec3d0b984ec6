// A colour: red, green and blue from 0 to 1.
#pragma once

struct color_c {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};
