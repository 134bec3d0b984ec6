/*
 * Defines a set of GL entry points in the test program itself, so calls to them arrive here before
 * they reach the GL library. Each wrapper adds one to a shared map under its own name and then
 * forwards the call to the next definition the dynamic linker finds. A test clears the map, drives
 * the renderer, and then reads one count or the total. The glGet queries have no wrapper, so
 * reading state back leaves the counts alone.
 */
#include "tests/render/gl_call_counter.h"

#include "render/gl.h"

#include <dlfcn.h>

std::map<std::string, int>& gl_calls()
{
    // Built on first use, and shared by wrappers and tests through the reference. Looking up an
    // absent name with [] inserts it with 0, which leaves the total alone but makes the map differ
    // from an empty one.
    static std::map<std::string, int> calls;
    return calls;
}

int gl_call_total()
{
    int total = 0;
    for (const auto& [name, count] : gl_calls())
        total += count;
    return total;
}

void reset_gl_calls() { gl_calls().clear(); }

namespace {

// The GL library's own entry point of that name.
template <typename F> F real(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

}  // namespace

// The name serves as symbol, map key and dlsym lookup, and extern "C" keeps it unmangled so that
// it matches the library's. The lookup runs once per entry point, on its first call. Nothing is
// returned, so only void functions fit.
#define KESTO_COUNTED_GL(name, params, args)                                                                           \
    extern "C" void name params                                                                                        \
    {                                                                                                                  \
        ++gl_calls()[#name];                                                                                           \
        static const auto forward = real<void(*) params>(#name);                                                       \
        forward args;                                                                                                  \
    }

KESTO_COUNTED_GL(glEnable, (GLenum cap), (cap))
KESTO_COUNTED_GL(glDisable, (GLenum cap), (cap))
KESTO_COUNTED_GL(glBlendFunc, (GLenum s, GLenum d), (s, d))
KESTO_COUNTED_GL(glDepthMask, (GLboolean flag), (flag))
KESTO_COUNTED_GL(glShadeModel, (GLenum mode), (mode))
KESTO_COUNTED_GL(glPolygonMode, (GLenum face, GLenum mode), (face, mode))
KESTO_COUNTED_GL(glLineWidth, (GLfloat width), (width))
KESTO_COUNTED_GL(glPointSize, (GLfloat size), (size))
KESTO_COUNTED_GL(glFogf, (GLenum name, GLfloat value), (name, value))
KESTO_COUNTED_GL(glFogfv, (GLenum name, const GLfloat* values), (name, values))
KESTO_COUNTED_GL(glHint, (GLenum target, GLenum mode), (target, mode))
KESTO_COUNTED_GL(glMatrixMode, (GLenum mode), (mode))
KESTO_COUNTED_GL(glLoadIdentity, (), ())
KESTO_COUNTED_GL(glLoadMatrixf, (const GLfloat* m), (m))
KESTO_COUNTED_GL(glOrtho, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f), (l, r, b, t, n, f))
KESTO_COUNTED_GL(glFrustum, (GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f),
                 (l, r, b, t, n, f))
KESTO_COUNTED_GL(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
KESTO_COUNTED_GL(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
KESTO_COUNTED_GL(glTexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value))
KESTO_COUNTED_GL(glBindTexture, (GLenum target, GLuint texture), (target, texture))
KESTO_COUNTED_GL(glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
KESTO_COUNTED_GL(glBegin, (GLenum mode), (mode))
KESTO_COUNTED_GL(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
