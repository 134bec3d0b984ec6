/*
 * Moves the four display values between the fields and one settings key; both directions build the
 * same path, so what is written is found again.
 */
#include "render/gl_display_config.h"

#include "core/registry.h"

#include <string>

namespace {

std::string key_path(const char* application_name)
{
    return std::string("Software\\Brannix\\") + application_name + "\\Z3N OpenGL Renderer";
}

void read_value(const iregistry_c& key, const char* name, int32_t& field)
{
    // Read into a temporary so that a failed read cannot disturb the field.
    uint32_t value = 0;
    if (key.read_dword(name, value))
        field = static_cast<int32_t>(value);
}

}  // namespace

void gl_display_config_c::read(settings_file_i& root, const char* application_name)
{
    const iregistry_c key(root, key_path(application_name).c_str());
    read_value(key, "Width", width);
    read_value(key, "Height", height);
    read_value(key, "ColorBits", color_bits);
    read_value(key, "DepthBits", depth_bits);
}

bool gl_display_config_c::write(settings_file_i& root, const char* application_name) const
{
    oregistry_c key(root, key_path(application_name).c_str());
    // The chain stops at the first failure, but values written before it stay: if "ColorBits"
    // fails, the new width and height are already stored.
    return key.write_dword("Width", static_cast<uint32_t>(width)) &&
           key.write_dword("Height", static_cast<uint32_t>(height)) &&
           key.write_dword("ColorBits", static_cast<uint32_t>(color_bits)) &&
           key.write_dword("DepthBits", static_cast<uint32_t>(depth_bits));
}
