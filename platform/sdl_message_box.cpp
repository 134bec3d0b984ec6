/*
 * Shows a box without a parent window; true means SDL could put it up.
 */
#include "platform/sdl_message_box.h"

#include <SDL.h>

bool sdl_message_box_c::show_box(bool is_error, const char* caption, const char* body)
{
    const Uint32 icon = is_error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    return SDL_ShowSimpleMessageBox(icon, caption, body, nullptr) == 0;
}
