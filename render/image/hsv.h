// Colour helpers between red-green-blue and hue-saturation-value, all in 0..1 except the hue.
#pragma once

// Hue in degrees 0..360 (-1 for a grey colour), saturation and value.
void rgb_to_hsv(float r, float g, float b, float& h, float& s, float& v);
// The inverse: a grey hue (negative) or saturation 0 gives grey; hue 360 counts as 0. A hue above
// 360 leaves the outputs as they were.
void hsv_to_rgb(float h, float s, float v, float& r, float& g, float& b);
