/*
 * Copies, releases and describes a material. Copy construction goes through operator=, and both
 * assignment and destruction release maps through destroy_maps, so map ownership is handled in one
 * place. dump_material leaves out most values that are zero or switched off.
 */
#include "assets/material.h"

namespace {

std::unique_ptr<map_c> clone_of(const std::unique_ptr<map_c>& map) { return map ? map->clone() : nullptr; }

// Byte of a colour channel as the dumps show it: 255 × channel, truncated, low eight bits.
unsigned dump_byte(float channel) { return static_cast<unsigned>(static_cast<int32_t>(channel * 255.0f)) & 0xffu; }

}  // namespace

// The members' default initialisers have already run here, so the assignment finds null maps to
// release and not garbage.
material_c::material_c(const material_c& other) { *this = other; }

material_c& material_c::operator=(const material_c& other)
{
    // Without this test, self-assignment would destroy the maps before cloning them.
    if (this == &other)
        return *this;
    destroy_maps();
    // Fields are copied one by one because the map pointers can't be copied; a new field must be
    // added here or copies will keep their old value.
    color = other.color;
    color_map = clone_of(other.color_map);
    luminosity = other.luminosity;
    diffusion = other.diffusion;
    specularity = other.specularity;
    glossiness = other.glossiness;
    specular_map = clone_of(other.specular_map);
    reflection = other.reflection;
    reflection_map = clone_of(other.reflection_map);
    seam_angle = other.seam_angle;
    transparency = other.transparency;
    bump_map = clone_of(other.bump_map);
    bump_amplitude = other.bump_amplitude;
    line_thickness = other.line_thickness;
    flags = other.flags;
    return *this;
}

material_c::~material_c() { destroy_maps(); }

void material_c::destroy_maps()
{
    bump_map.reset();
    reflection_map.reset();
    specular_map.reset();
    color_map.reset();
}

bool material_c::is_translucent() const
{
    return has(additive) || transparency != 0.0f || (color_map && color_map->has_alpha());
}

void material_c::dump_material(std::ostream& out) const
{
    // The highlight flag counts only when there is a specular term to colour.
    const bool highlights = specularity != 0.0f && has(color_highlights);
    if (has(double_sided))
        out << "Double Sided\n";
    if (has(outline))
        out << "Outline\n";
    if (has(smoothing))
        out << "Smoothing\n";
    if (has(additive))
        out << "Additive\n";
    if (highlights)
        out << "Color Highlights\n";
    // A colour map replaces the plain colour, but coloured highlights still use it, so it is
    // printed then as well.
    if (!color_map || highlights) {
        const unsigned rgb = dump_byte(color.r) << 16 | dump_byte(color.g) << 8 | dump_byte(color.b);
        static const char digits[] = "0123456789abcdef";
        char text[7] = {};
        // Takes the hex digits from the top down, with shifts of 20, 16 and so on to 0. Colour (1,
        // 0.5, 0) gives bytes 255, 127, 0 and prints as ff7f00. The seventh character stays zero
        // and ends the string.
        for (int i = 0; i < 6; ++i)
            text[i] = digits[(rgb >> (20 - 4 * i)) & 0xfu];
        out << "Color: 0x" << text << "\n";
    }
    if (color_map) {
        out << "Color Map\n";
        if (color_map->has_alpha())
            out << "Transparency/Opacity Map\n";
    }
    if (luminosity != 0.0f)
        out << "Luminosity: " << luminosity << "\n";
    out << "Diffusion: " << diffusion << "\nSpecularity: " << specularity << "\n";
    if (specularity != 0.0f)
        out << "Glossiness: " << glossiness << "\n";
    if (reflection != 0.0f) {
        out << "Reflection: " << reflection << "\n";
        // The angle is converted from radians to degrees; the degree sign is a single Latin-1
        // byte, not UTF-8.
        if (reflection_map)
            out << "Reflection Map\nReflection Map Seam Angle: " << seam_angle * 180.0 / 3.141592653589793 << "\xb0\n";
    }
    if (transparency != 0.0f)
        out << "Transparency: " << transparency << "\n";
    if (bump_map && bump_amplitude != 0.0f)
        out << "Bump Map Amplitude: " << bump_amplitude << "\n";
    if (has(outline))
        out << "Line Thickness: " << line_thickness << "\n";
}
