// Bicubic resampling (cubic convolution) between two pictures of the same 8-, 24- or 32-bit format.
#pragma once

class image_c;

// Fills all of `destination` from all of `source`. The filter's parameter a is -|filter|, at
// least -1; texture code passes -0.5.
void bicubic_resample(image_c& destination, const image_c& source, float filter);
