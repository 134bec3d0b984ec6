// The vertex emitters: one routine per vertex format, each handing one line or one triangle to GL
// inside the batch's glBegin/glEnd. The drawing code picks one per batch, so the loop over the faces
// tests nothing.
#pragma once

class line_c;
class triangle_c;

using line_emitter_t = void (*)(const line_c& line, float alpha);
using triangle_emitter_t = void (*)(const triangle_c& triangle, float alpha);

namespace emit {

enum colouring_e { plain, face_colour, face_colour_alpha, vertex_colour, vertex_colour_alpha };

// Positions only, or with the face's or the vertices' diffuse colour (and the batch's alpha).
line_emitter_t line(colouring_e colouring);
triangle_emitter_t triangle(colouring_e colouring);
// The same with the vertices' texture coordinates.
triangle_emitter_t textured_triangle(colouring_e colouring);
// The vertex normals as 3D texture coordinates, for the highlight and reflection maps.
void normal_coordinates(const triangle_c& triangle, float alpha);
// The specular colour of the face or of its vertices; a face whose specular colour is black is skipped.
void face_specular(const triangle_c& triangle, float alpha);
void vertex_specular(const triangle_c& triangle, float alpha);

}  // namespace emit
