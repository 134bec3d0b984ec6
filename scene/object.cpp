/*
 * Turns an object's channels, pivot and parent into its world matrices, and copies or prints its
 * state. transform reads the parent's finished matrices, so a parent must be transformed before
 * its children.
 */
#include "scene/object.h"

#include "core/error.h"
#include "core/module_tags.h"

#include <cmath>
#include <new>

void object_c::transform(const transformation_c* parent)
{
    const float sh = std::sin(rotation.heading), ch = std::cos(rotation.heading);
    const float sp = std::sin(rotation.pitch), cp = std::cos(rotation.pitch);
    const float sb = std::sin(rotation.bank), cb = std::cos(rotation.bank);
    // R = rotation_z(bank)·rotation_x(pitch)·rotation_y(heading), multiplied out.
    const float sbsp = sb * sp, cbsp = cb * sp;
    // With heading 90 degrees and no pitch or bank the rows are (0, 0, -1), (0, 1, 0), (1, 0, 0):
    // the object's z axis points along x.
    matrix34_c r{
        {cb * ch + sbsp * sh, sb * cp, -cb * sh + sbsp * ch},
        {-sb * ch + cbsp * sh, cb * cp, sb * sh + cbsp * ch},
        {cp * sh, -sp, cp * ch},
        {},
    };
    // M = (−pivot)·scale·R: the scaled rows of R, and the pivot carried through them.
    matrix34_c m{r.r0 * scale.x, r.r1 * scale.y, r.r2 * scale.z, {}};
    // With scale 2, no rotation and pivot (1, 0, 0), m.t is (-2, 0, 0), so the pivot lands on the
    // origin and then on position.
    if (is_nonzero(pivot))
        m.t = -transform_direction(pivot, m);
    // T = translation(position)·parent world: the parent's 3×3 part with the position carried through it.
    matrix34_c t = matrix34_c::translation(position);
    const transformation_c* p = this->parent ? this->parent : parent;
    if (p) {
        t = p->world_matrix;
        t.t = transform_point(position, p->world_matrix);
        // This must follow the building of m, which needs the local rotation only: t already
        // brings in the parent's. Multiplying by rotation matrices alone also keeps scale out of
        // rotation_matrix.
        multiply(r, p->rotation_matrix);
    }
    world_position = t.t;
    rotation_matrix = r;
    multiply(world_matrix, m, t);
}

std::unique_ptr<object_c> object_c::clone() const
{
    std::unique_ptr<object_c> copy(new (std::nothrow) object_c(name.c_str()));
    if (!copy)
        fatal(module_z3n, name.c_str(), "Out of memory!");
    copy->copy_object_fields(*this);
    return copy;
}

void object_c::copy_object_fields(const object_c& from)
{
    // Only the entity_c part is assigned as a whole, so the copy keeps its own list links and
    // bounding volume.
    static_cast<entity_c&>(*this) = from;
    world_position = from.world_position;
    world_matrix = from.world_matrix;
    rotation_matrix = from.rotation_matrix;
    pivot = from.pivot;
    morph = from.morph;
    dissolve = from.dissolve;
    flags = from.flags;
}

void object_c::dump_info(std::ostream& out) const
{
    dump_channels(out, *this);
    if (is_nonzero(pivot))
        out << "Pivot Point: " << double(pivot.x) << ", " << double(pivot.y) << ", " << double(pivot.z) << "\n";
}
