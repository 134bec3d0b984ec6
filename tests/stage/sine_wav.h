// The sound the environment suites play: a 16-bit mono 1 kHz sine at half scale, as a WAV file.
#pragma once

#include <cstdint>
#include <string>

std::string sine_wav(uint32_t rate, uint32_t frames);
