/*
 * Sends lines and triangles to GL one vertex at a time, through small routines that the drawing
 * code holds as function pointers. The pickers turn a colouring_e into a routine by using it as a
 * table index, so the enum's order and both tables must change together. The routines set no state
 * and open no batch: the caller does both first. Colour and texture coordinates go before each
 * position, because glVertex takes whatever values are current.
 */
#include "draw/vertex_emitters.h"

#include "assets/vertex.h"
#include "render/gl.h"

namespace {

// GL reads three floats from this address, so the point's coordinates must stay adjacent and in
// order.
void position(const vertex_c* v) { glVertex3fv(&v->point->x); }

// Reads r, g and b as adjacent floats; GL sets the alpha to 1.
void colour(const color_c& c) { glColor3fv(&c.r); }

void colour_alpha(const color_c& c, float alpha) { glColor4f(c.r, c.g, c.b, alpha); }

void uv(const vertex_c* v) { glTexCoord2fv(&v->u); }

bool black(const color_c& c) { return c.r == 0.0f && c.g == 0.0f && c.b == 0.0f; }

template <typename P> void plain_emitter(const P& p, float)
{
    for (const vertex_c* v : p.vertex)
        position(v);
}

// One colour call is enough, as GL keeps it for the vertices that follow.
template <typename P> void face_emitter(const P& p, float)
{
    colour(p.shade.diffuse);
    for (const vertex_c* v : p.vertex)
        position(v);
}

template <typename P> void face_alpha_emitter(const P& p, float alpha)
{
    colour_alpha(p.shade.diffuse, alpha);
    for (const vertex_c* v : p.vertex)
        position(v);
}

template <typename P> void vertex_emitter(const P& p, float)
{
    for (const vertex_c* v : p.vertex) {
        colour(v->shade.diffuse);
        position(v);
    }
}

template <typename P> void vertex_alpha_emitter(const P& p, float alpha)
{
    for (const vertex_c* v : p.vertex) {
        colour_alpha(v->shade.diffuse, alpha);
        position(v);
    }
}

void textured(const triangle_c& t, float)
{
    for (const vertex_c* v : t.vertex) {
        uv(v);
        position(v);
    }
}

void textured_face(const triangle_c& t, float)
{
    colour(t.shade.diffuse);
    // The alpha is already in the current colour, and `textured` ignores its own.
    textured(t, 0.0f);
}

void textured_face_alpha(const triangle_c& t, float alpha)
{
    colour_alpha(t.shade.diffuse, alpha);
    textured(t, 0.0f);
}

void textured_vertex(const triangle_c& t, float)
{
    for (const vertex_c* v : t.vertex) {
        colour(v->shade.diffuse);
        uv(v);
        position(v);
    }
}

void textured_vertex_alpha(const triangle_c& t, float alpha)
{
    for (const vertex_c* v : t.vertex) {
        colour_alpha(v->shade.diffuse, alpha);
        uv(v);
        position(v);
    }
}

template <typename P> auto pick(emit::colouring_e colouring)
{
    using emitter = void (*)(const P&, float);
    // Indexed by colouring_e: vertex_colour is 3 and picks vertex_emitter.
    static constexpr emitter emitters[] = {plain_emitter<P>, face_emitter<P>, face_alpha_emitter<P>, vertex_emitter<P>,
                                           vertex_alpha_emitter<P>};
    return emitters[colouring];
}

}  // namespace

namespace emit {

line_emitter_t line(colouring_e colouring) { return pick<line_c>(colouring); }

triangle_emitter_t triangle(colouring_e colouring) { return pick<triangle_c>(colouring); }

triangle_emitter_t textured_triangle(colouring_e colouring)
{
    static constexpr triangle_emitter_t emitters[] = {textured, textured_face, textured_face_alpha, textured_vertex,
                                                      textured_vertex_alpha};
    return emitters[colouring];
}

void normal_coordinates(const triangle_c& t, float)
{
    for (const vertex_c* v : t.vertex) {
        glTexCoord3fv(&v->normal.x);
        position(v);
    }
}

void face_specular(const triangle_c& t, float)
{
    // Black adds nothing in an additive pass. Leaving out whole triangles keeps GL's grouping by
    // threes intact.
    if (black(t.shade.specular))
        return;
    colour(t.shade.specular);
    for (const vertex_c* v : t.vertex)
        position(v);
}

void vertex_specular(const triangle_c& t, float)
{
    // One vertex that is not black is enough to draw the triangle, since smooth shading spreads
    // its colour over the face.
    if (black(t.vertex[0]->shade.specular) && black(t.vertex[1]->shade.specular) && black(t.vertex[2]->shade.specular))
        return;
    for (const vertex_c* v : t.vertex) {
        colour(v->shade.specular);
        position(v);
    }
}

}  // namespace emit
