/*
 * Turns a script's renderer parameters into a running GL renderer and lets the script add children
 * to it. The factory reads the parameters, the constructor fills gaps from the display choice and
 * picks the full-screen or windowed form, and create_child() looks types up in the table it was
 * given. The object owns the renderer, which its children use by reference.
 */
#include "render/gl_renderer_object.h"

#include "core/module_tags.h"
#include "demo/demo.h"
#include "render/fullscreen_gl_renderer.h"
#include "render/windowed_gl_renderer.h"

gl_renderer_object_c::gl_renderer_object_c(const char* given_name, native_window_s* window_,
                                           const gl_display_config_c& display, const gl_renderer_params_s& params,
                                           std::span<const renderer_child_type_s> children_)
    : renderer_object_c(given_name, window_), children(children_)
{
    // Without a window no GL renderer is made, and gl_renderer stays empty.
    if (!window_)
        return;
    gl_renderer_params_s values = params;
    // One missing size discards the script's other size and its colour and depth bits too. WIDTH
    // 800 alone with a 1024x768, 32-bit display choice gives 1024x768 at 32 bits; the stencil bits
    // stay the script's.
    if (values.width == 0 || values.height == 0) {
        values.width = display.width;
        values.height = display.height;
        values.color_bits = display.color_bits;
        values.depth_bits = display.depth_bits;
    }
    const render_config_c config = render_config(values);
    // Sizes still 0 after the display choice mean that no mode is to be set, so the window form is
    // used.
    if (values.width != 0 && values.height != 0)
        gl_renderer = std::make_unique<fullscreen_gl_renderer_c>(
            window_, config, values.width, values.height, values.color_bits, values.depth_bits, values.stencil_bits);
    else
        gl_renderer = std::make_unique<windowed_gl_renderer_c>(window_, config, values.color_bits, values.depth_bits,
                                                               values.stencil_bits);
    // Borrowed pointers for the base class's use; gl_renderer keeps the ownership.
    renderer = gl_renderer.get();
    surface = gl_renderer->surface;
}

gl_renderer_object_c::~gl_renderer_object_c()
{
    // Children such as the frame counter hold references to the renderer and textures in its
    // context, so they must go before gl_renderer is destroyed.
    events.destroy_all();
    objects.destroy_all();
}

render_config_c gl_renderer_object_c::render_config(const gl_renderer_params_s& params)
{
    render_config_c config;
    if (params.specular_map_size >= 0)
        config.specular_map_size = params.specular_map_size;
    // Three states: negative keeps the default, 0 clears the flag, anything else sets it.
    const auto set_flag = [&config](int32_t value, uint32_t flag) {
        if (value >= 0)
            config.flags = value != 0 ? config.flags | flag : config.flags & ~flag;
    };
    set_flag(params.mipmapping, render_config_c::mipmapping);
    set_flag(params.filtering, render_config_c::filtering);
    set_flag(params.specular_maps, render_config_c::specular_maps);
    // The old field is cleared before the new number is put in, and the mask keeps an oversized
    // number out of the neighbouring flags.
    if (params.texture_packing >= 0)
        config.flags = (config.flags & ~render_config_c::texture_packing_mask) |
                       ((static_cast<uint32_t>(params.texture_packing) << render_config_c::texture_packing_shift) &
                        render_config_c::texture_packing_mask);
    return config;
}

std::unique_ptr<demo_object_c> gl_renderer_object_c::create_child(demo_c& demo, const char* child_name,
                                                                  const char* type, const getcommand_c& params)
{
    return make_child(children, *this, demo, child_name, type, params);
}

namespace {

// The packing word's number; a word the renderer does not know is fatal.
int32_t texture_packing(const getcommand_c& params)
{
    const char* word = params.find("TEXTURE_PACKING", "PACKING");
    if (!word)
        return -1;
    // A word's position is the number stored in the flags, so the order matters: "OPTIMAL" gives
    // 2.
    const char* const words[] = {"DEFAULT", "BEST_QUALITY", "OPTIMAL", "SMALLEST_SIZE"};
    for (int32_t i = 0; i < 4; ++i)
        if (equal_nocase(word, words[i]))
            return i;
    fatal(module_demo, word, "Unknown texture packing method!");
}

}  // namespace

std::unique_ptr<demo_object_c> make_gl_renderer_object(demo_c& demo, const char* name, const getcommand_c& params,
                                                       const gl_display_config_c& display,
                                                       std::span<const renderer_child_type_s> children)
{
    gl_renderer_params_s values;
    values.width = params.get_int("WIDTH", "W", 0);
    values.height = params.get_int("HEIGHT", "H", 0);
    values.color_bits = params.get_int("COLOR_BITS", "BPP", 0);
    values.depth_bits = params.get_int("DEPTH_BITS", "DEPTH", 0);
    values.stencil_bits = params.get_int("STENCIL_BITS", "STENCIL", 0);
    // From here on a missing parameter is -1, because 0 is a real choice: MIPMAPPING 0 turns it
    // off, while leaving it out keeps the default.
    values.specular_map_size = params.get_int("SPECULAR_MAP_SIZE", "SPECMAP", -1);
    values.mipmapping = params.get_int("MIPMAPPING", "MIP", -1);
    values.filtering = params.get_int("FILTERING", "FILT", -1);
    values.specular_maps = params.get_int("SPECULAR_MAPS", "SPECMAPS", -1);
    values.texture_packing = texture_packing(params);
    return std::make_unique<gl_renderer_object_c>(name, demo.window(), display, values, children);
}

object_type_s gl_renderer_type(const gl_display_config_c& display, std::span<const renderer_child_type_s> children)
{
    // The display choice is copied into the function, but the span merely views the child table,
    // which must outlive the returned type and the renderers made from it.
    return {"GL_RENDERER", [display, children](demo_c& demo, const char* name, const getcommand_c& params) {
                return make_gl_renderer_object(demo, name, params, display, children);
            }};
}
