// Corner pointers from an element's old vertex array to the new one.
#pragma once

#include "assets/vertex.h"

#include <cstdint>
#include <functional>

// The new address of a corner that points into the old array of `count` vertices: `new_index` holds
// its place in `new_vertices` by the old vertex's index. A corner that points elsewhere stays as it is.
inline vertex_c* remapped(vertex_c* corner, const vertex_c* old_vertices, uint32_t count, vertex_c* new_vertices,
                          const uint32_t* new_index)
{
    const std::less<const vertex_c*> before;
    if (!corner || before(corner, old_vertices) || !before(corner, old_vertices + count))
        return corner;
    return new_vertices + new_index[corner - old_vertices];
}
