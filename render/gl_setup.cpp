/*
 * Brings an OpenGL context up on a drawing surface and records what it can do. The steps build on
 * each other: choosing the pixel format stores the surface the later ones call, the context is
 * then made current, and the start-up queries that context. The start-up fills the capability bits
 * first and then forces GL and the state cache into one known state, so later cached requests
 * compare against real values. The first two steps report failure as false, the start-up through
 * fatal.
 */
#include "render/gl_setup.h"

#include "core/error.h"
#include "core/module_tags.h"

#include <cstdio>
#include <cstring>

namespace {

// The capabilities the probe looks for, by name.
using enum gl_state_cache_c::caps_e;

// glGetString gives null when it fails, so a text is put in its place and callers can search or
// stream the result unchecked.
const char* gl_text(GLenum name)
{
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// Reads the digits at `*text` and moves past them; -1 when there are none.
long read_number(const char*& text)
{
    if (*text < '0' || *text > '9')
        return -1;
    long value = 0;
    // Once the value reaches 100000 further digits are passed over but not added, so a long run
    // cannot overflow and the pointer still ends behind it: "12345678" yields 123456.
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value < 100000 ? value * 10 + (*text - '0') : value;
    return value;
}

}  // namespace

// Compares numbers, not characters, and ignores what follows the minor: "1.10 x" passes with minor
// 10, "2.0" passes on its major alone, "1.0" fails. Null, or a text that does not start with a
// digit, fails too.
bool gl_version_at_least_1_1(const char* version)
{
    if (!version)
        return false;
    const char* at = version;
    const long major = read_number(at);
    if (major < 0 || *at != '.')
        return false;
    ++at;
    const long minor = read_number(at);
    if (minor < 0)
        return false;
    return major > 1 || (major == 1 && minor >= 1);
}

bool gl_setup_c::setup_pixel_format(gl_surface_i* new_surface, int32_t wanted_color_bits, int32_t wanted_depth_bits,
                                    int32_t wanted_stencil_bits)
{
    surface = new_surface;
    pixel_format_s wanted;
    wanted.support_opengl = true;
    wanted.draw_to_window = true;
    wanted.double_buffer = true;
    wanted.color_bits = wanted_color_bits;
    wanted.depth_bits = wanted_depth_bits;
    wanted.stencil_bits = wanted_stencil_bits;

    const int format = surface->choose_pixel_format(wanted);
    if (format == 0)
        return false;
    pixel_format_s described;
    if (!surface->describe_pixel_format(format, described))
        return false;
    // The chosen format may be a near match instead of an exact one, so the three required
    // properties are checked again on its description.
    if (!described.support_opengl || !described.draw_to_window || !described.double_buffer)
        return false;
    // These are the sizes the format really has, which can differ from the wanted ones.
    color_bits = described.color_bits;
    depth_bits = described.depth_bits;
    stencil_bits = described.stencil_bits;
    return surface->set_pixel_format(format);
}

bool gl_setup_c::create_context()
{
    context = surface->create_context();
    if (!context)
        return false;
    // A context that cannot be made current is deleted again, so after a failure the member is
    // null and delete_context has nothing to do.
    if (!surface->make_current(context)) {
        surface->delete_context(context);
        context = nullptr;
        return false;
    }
    return true;
}

void gl_setup_c::delete_context()
{
    if (!context)
        return;
    // The context is released from the surface before it is deleted; clearing the member
    // afterwards makes a second call do nothing.
    surface->make_current(nullptr);
    surface->delete_context(context);
    context = nullptr;
}

std::string gl_error_text(unsigned code)
{
    if (const auto* text = reinterpret_cast<const char*>(gluErrorString(code)))
        return text;
    char hex[32];
    std::snprintf(hex, sizeof hex, "OpenGL error 0x%04X!", code);
    return hex;
}

void gl_setup_c::check_error() const
{
    const GLenum code = glGetError();
    if (code != GL_NO_ERROR)
        fatal(module_z3n_gl, "OpenGL", gl_error_text(code).c_str());
}

void gl_setup_c::init_gl(bool use_extensions)
{
    if (!gl_version_at_least_1_1(reinterpret_cast<const char*>(glGetString(GL_VERSION))))
        fatal(module_z3n_gl, "OpenGL", "OpenGL 1.1 or newer required!");
    GLboolean double_buffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    if (!double_buffered && !surface->keeps_front_buffer())
        fatal(module_z3n_gl, "OpenGL", "Double buffer not supported!");

    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    max_texture_size = size;
    texture_units = 1;

    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    // Back faces are removed by the meshes themselves; culling stays off for good.
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDepthFunc(GL_LEQUAL);

    // Without extensions the bits stay 0, and the cache then leaves out the clip hint and point
    // attenuation calls.
    cache.caps = 0;
    if (use_extensions) {
        const char* extensions = gl_text(GL_EXTENSIONS);
        const struct {
            const char* name;
            gl_state_cache_c::caps_e cap;
        } probes[] = {
            {"GL_EXT_clip_volume_hint", clip_volume_hint},
            {"GL_EXT_point_parameters", point_parameters},
            {"GL_ARB_multitexture", multitexture},
            {"GL_EXT_texture_env_add", texture_env_add},
            {"GL_EXT_texture_env_combine", texture_env_combine},
            {"GL_NV_texture_env_combine4", texture_env_combine4},
        };
        for (const auto& probe : probes)
            if (std::strstr(extensions, probe.name))
                cache.caps |= probe.cap;

        auto& parameter_f = gl_state_cache_c::glPointParameterfEXT;
        auto& parameter_fv = gl_state_cache_c::glPointParameterfvEXT;
        // The pointers are static, so a later context reuses them. Both must be present once the
        // bit is set, because set_point_size calls them without a test.
        if ((cache.caps & point_parameters) && !(parameter_f && parameter_fv)) {
            parameter_f =
                reinterpret_cast<PFNGLPOINTPARAMETERFEXTPROC>(surface->get_proc_address("glPointParameterfEXT"));
            parameter_fv =
                reinterpret_cast<PFNGLPOINTPARAMETERFVEXTPROC>(surface->get_proc_address("glPointParameterfvEXT"));
            if (!parameter_f || !parameter_fv)
                fatal(module_z3n_gl, "WGL", "Unable to get OpenGL extension function address!");
        }
        if (cache.caps & multitexture) {
            GLint units = 1;
            glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
            texture_units = units;
        }
    }

    // The unconditional setters are used because a cached form would skip its GL call wherever the
    // record already happened to match. They come after the probe, since set_clip_hint and
    // set_point_size read the capability bits.
    cache.set_ortho();
    cache.set_identity_modelview();
    cache.set_clip_hint(true);
    cache.set_depth_test(false);
    cache.set_fog(nullptr);
    cache.set_fog_enabled(false);
    cache.set_point_smooth(false);
    cache.set_line_smooth(false);
    cache.set_point_size(1.0f, 1.0f, 0.0f, 0.0f);
    cache.set_wireframe(false);
    cache.set_line_width(1.0f);
    cache.set_depth_writes_off(false);
    cache.set_blend(false, false, false);
    cache.set_fog_black(true);
    cache.set_smooth_shading(false);
    cache.set_texturing(false);
    cache.set_identity_texture_matrix();

    check_error();
}

// Needs the context current for the GL texts and init_gl done for the recorded numbers.
// Multitexturing has no line of its own in the table; the unit count stands for it.
void gl_setup_c::print_capabilities(std::ostream& out) const
{
    out << "OpenGL Vendor: " << gl_text(GL_VENDOR) << "\nOpenGL Renderer: " << gl_text(GL_RENDERER)
        << "\nOpenGL Version: " << gl_text(GL_VERSION) << "\nMaximum Texture Size: " << max_texture_size << "x"
        << max_texture_size << "\nMaximum Texture Units: " << texture_units << "\n";
    const struct {
        gl_state_cache_c::caps_e cap;
        const char* line;
    } lines[] = {
        {clip_volume_hint, "Volume Clipping Hint\n"},
        {point_parameters, "Point Parameters\n"},
        {texture_env_add, "Texture Environment Function: Add\n"},
        {texture_env_combine, "Texture Environment Function: Combine\n"},
        {texture_env_combine4, "Texture Environment Function: Combine 4\n"},
    };
    for (const auto& line : lines)
        if (cache.caps & line.cap)
            out << line.line;
}
