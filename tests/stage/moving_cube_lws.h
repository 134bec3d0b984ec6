// A LightWave scene of version 1 made by hand, beside "cube.lwo" (red_cube_lwo.h): a null at
// (0, 1, 0) carries the cube, which moves on x from −2 at frame 0 to 2 at frame 30 between two linear
// keys at 30 frames per second; a white point light at (3, −2, 0) with a lens flare of glow only; a
// camera at (0, 0, −10) looking down +z.
#pragma once

#include <string>

inline std::string moving_cube_lws()
{
    return "LWSC\n"
           "1\n"
           "\n"
           "FirstFrame 0\n"
           "LastFrame 30\n"
           "FrameStep 1\n"
           "FramesPerSecond 30\n"
           "\n"
           "AddNullObject Base\n"
           "ObjectMotion (unnamed)\n"
           "  9\n"
           "  1\n"
           "  0 1 0 0 0 0 1 1 1\n"
           "  0 0 0 0 0\n"
           "EndBehavior 1\n"
           "\n"
           "LoadObject cube.lwo\n"
           "ObjectMotion (unnamed)\n"
           "  9\n"
           "  2\n"
           "  -2 0 0 0 0 0 1 1 1\n"
           "  0 1 0 0 0\n"
           "  2 0 0 0 0 0 1 1 1\n"
           "  30 1 0 0 0\n"
           "EndBehavior 1\n"
           "ParentObject 1\n"
           "\n"
           "AmbientColor 255 255 255\n"
           "AmbIntensity 0.25\n"
           "\n"
           "AddLight\n"
           "LightName Lamp\n"
           "LightMotion (unnamed)\n"
           "  9\n"
           "  1\n"
           "  3 -2 0 0 0 0 1 1 1\n"
           "  0 0 0 0 0\n"
           "EndBehavior 1\n"
           "LightColor 255 255 255\n"
           "LgtIntensity 1\n"
           "LightType 1\n"
           "LensFlare 1\n"
           "FlareIntensity 0.1\n"
           "LensFlareOptions 33\n"
           "\n"
           "ShowCamera 1 0\n"
           "CameraMotion (unnamed)\n"
           "  9\n"
           "  1\n"
           "  0 0 -10 0 0 0 1 1 1\n"
           "  0 0 0 0 0\n"
           "EndBehavior 1\n"
           "ZoomFactor 3.2\n";
}
