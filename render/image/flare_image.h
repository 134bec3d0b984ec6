// The lens flare picture generator: a glow, a ring, two sets of evenly spaced rays and randomly
// turned streaks, drawn from a flare definition into a picture. Black adds nothing, since flares
// are drawn additively.
#pragma once

#include "render/image/flare_def.h"

class image_c;

// Draws `definition` over every pixel of `image`. A 32-bit picture is drawn in place; any other
// format through a 32-bit picture of the same size and the pixel conversion. A picture with spare
// pixels after its rows is a fatal report.
// The streaks' directions come from the flare streak generator (math/random.h), one draw per streak,
// so the streaks of a picture depend on how many were drawn before it in the run.
void draw_flare(image_c& image, const flare_def_s& definition);
