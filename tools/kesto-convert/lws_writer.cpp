/*
 * Builds the whole scene as one string in memory and returns it. write_lws goes through the scene
 * once, in the order header, objects, ambient light, lights, camera, and a small text builder
 * appends line after line. Objects, lights and camera share the same two steps for their motion
 * keys and their parent.
 */
#include "tools/kesto-convert/lws_writer.h"

#include <cstdarg>
#include <cstdio>

namespace {

class lws_text_c {
public:
    [[gnu::format(printf, 2, 3)]] void line(const char* format, ...)
    {
        // A line longer than 511 characters would be cut here without notice. The longest, nine
        // numbers of at most 16 characters with their spaces, needs about 154.
        char buffer[512];
        va_list values;
        va_start(values, format);
        std::vsnprintf(buffer, sizeof buffer, format, values);
        va_end(values);
        text += buffer;
        text += '\n';
    }
    void blank() { text += '\n'; }
    // Names take this way round the fixed buffer, so their length does not matter. The inner
    // parentheses make a std::string first; two plain character pointers cannot be added.
    void word_line(const char* keyword, const std::string& word) { text += keyword + (" " + word) + "\n"; }

    // Nine channels in every block, whatever the item uses; every key ends a straight segment.
    void motion(const char* keyword, const lws_motion_t& keys)
    {
        line("%s (unnamed)", keyword);
        line("  %d", 9);
        line("  %zu", keys.size());
        for (const lws_key_s& key : keys) {
            const auto& v = key.values;
            // Nine significant digits bring every float back exactly.
            line("  %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                 v[8]);
            line("  %d 1 0 0 0", key.frame);
        }
        line("EndBehavior %d", 1);
    }

    void parent(int number)
    {
        if (number)
            line("ParentObject %d", number);
    }

    std::string text;
};

}  // namespace

std::string write_lws(const lws_scene_s& scene)
{
    lws_text_c out;
    out.line("LWSC");
    out.line("%d", 1);
    out.blank();
    out.line("FirstFrame %d", scene.first_frame);
    out.line("LastFrame %d", scene.last_frame);
    // The frame rate multiplies the frame step, so the step is written first and as 1.
    out.line("FrameStep %d", 1);
    out.line("FramesPerSecond %d", scene.frames_per_second);
    // An object's number is its place in this vector, so the order must stay: parent 2 means the
    // second object written here, null or not.
    for (const lws_object_s& object : scene.objects) {
        out.blank();
        out.word_line(object.null ? "AddNullObject" : "LoadObject", object.name);
        out.motion("ObjectMotion", object.motion);
        out.parent(object.parent);
    }
    out.blank();
    out.line("AmbientColor %d %d %d", 255, 255, 255);
    out.line("AmbIntensity %.9g", scene.ambient_intensity);
    for (const lws_light_s& light : scene.lights) {
        out.blank();
        out.line("AddLight");
        out.word_line("LightName", light.name);
        out.motion("LightMotion", light.motion);
        out.parent(light.parent);
        out.line("LightColor %d %d %d", light.color[0], light.color[1], light.color[2]);
        out.line("LgtIntensity %.9g", light.intensity);
        out.line("LightType %d", static_cast<int>(light.type));
        if (light.type == lws_light_s::spot) {
            out.line("ConeAngle %.9g", light.cone_angle);
            out.line("EdgeAngle %.9g", light.edge_angle);
        }
    }
    out.blank();
    out.line("ShowCamera %d %d", 1, 0);
    out.motion("CameraMotion", scene.camera.motion);
    out.parent(scene.camera.parent);
    out.line("ZoomFactor %.9g", scene.camera.zoom);
    // A member of a local is not moved by a plain return, so without the move the whole text would
    // be copied.
    return std::move(out.text);
}
