// Counts the GL calls the engine makes in this test program. The program defines the state-setting
// GL entry points itself: each counts the call and passes it on to the GL library, so the engine's
// own code runs unchanged.
#pragma once

#include <map>
#include <string>

// Calls since the last reset, by entry point name.
std::map<std::string, int>& gl_calls();
int gl_call_total();
void reset_gl_calls();
