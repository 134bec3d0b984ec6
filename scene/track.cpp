/*
 * Writes an item's placement channels as text, with angles turned from radians into degrees.
 */
#include "scene/track.h"

#include "math/angle.h"

namespace {

constexpr char degree_sign = '\xB0';  // Latin-1

}  // namespace

void dump_channels(std::ostream& out, const track_c& track)
{
    out << "Position: " << double(track.position.x) << ", " << double(track.position.y) << ", "
        << double(track.position.z) << "\nDirection: " << radians_to_degrees(track.rotation.heading) << degree_sign
        << ", " << radians_to_degrees(track.rotation.pitch) << degree_sign << ", "
        << radians_to_degrees(track.rotation.bank) << degree_sign << "\n";
    // The comparison is exact, and one differing axis prints all three: 1, 2, 1 is written in
    // full, 1, 1, 1 is left out.
    if (track.scale.x != 1.0f || track.scale.y != 1.0f || track.scale.z != 1.0f)
        out << "Scale: " << double(track.scale.x) << " " << double(track.scale.y) << " " << double(track.scale.z)
            << "\n";
}
