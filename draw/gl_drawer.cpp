/*
 * Builds the drawer on a renderer whose state cache it shares by reference.
 */
#include "draw/gl_drawer.h"

gl_drawer_c::gl_drawer_c(gl_renderer_c& renderer_) : renderer(renderer_), cache(renderer_.cache) {}

std::unique_ptr<drawer_i> make_gl_drawer(gl_renderer_c& renderer) { return std::make_unique<gl_drawer_c>(renderer); }
