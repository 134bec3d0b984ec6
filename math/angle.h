// Angles: degrees in files and dumps, radians inside. The constants and their order of multiplication
// are those the files were made with, so that a value read and dumped again comes out the same.
#pragma once

inline float degrees_to_radians(double degrees)
{
    return static_cast<float>(degrees * 3.141592653589793 * 0.005555555555555555);
}

inline double radians_to_degrees(float radians) { return radians * 180.0 * 0.3183098861837907; }
