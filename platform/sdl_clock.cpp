/*
 * Passes SDL's tick count straight through, keeping no state.
 */
#include "platform/sdl_clock.h"

#include <SDL.h>

uint32_t sdl_clock_c::milliseconds() { return SDL_GetTicks(); }
