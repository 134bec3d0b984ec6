// OpenGL 1.1 with the extension constants and entry-point types the renderer uses, and GLU.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
