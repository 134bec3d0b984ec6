// show-script: writes the show's demo script from its source, with the times of the show's beats, and
// the keyed shots that move through each section's scene.
//
// In the source, "{bar N}" and "{beat N}" (N may have a fraction) become seconds from the show's start;
// "{beats N}" a length of N beats in seconds. A line ";@flashes NAME FIRST_BAR BARS EVERY REST" becomes one
// renderer FLASH every EVERY beats over those bars, each peaking on its beat (DELAY counted from the
// last WaitFor), named NAME and a number, with REST as its other parameters. A line ";@shots SECTION"
// becomes the section's shots: each a LightWave scene in which the camera and the moving objects are
// keyed six times a second, and a scene script (both written to the output folder) that includes it
// with the section's scene; a SCENE object shows it from the shot's first beat, in place of the one
// before, playing from the section's time so that processes and particles run on. A section has a few
// shots at most, so the picture cuts only where a shot changes.
// A line ";@animated SECTION FILE" writes the section's LightWave scene (SECTION.lws, keyed once a beat)
// and shows FILE, a scene that includes it, for the whole section; ";@play SECTION OBJECT" does the
// same with a SCENE object the script made earlier. A line ";@scene FILE" shows the scene FILE from the
// last WaitFor, in place of the section before.
//
// Usage: show-script SOURCE.dem OUTPUT.dem SCENE_DIR
#include "tools/show-beats/show_beats.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;

const show_beats::section_s* find_section(const std::string& name)
{
    for (const show_beats::section_s& section : show_beats::sections)
        if (name == section.name)
            return &section;
    return nullptr;
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", std::abs(v) < 1e-6 ? 0.0 : v);
    return text;
}

// Where a keyed item stands at one moment: position, heading, pitch and bank in degrees, scale.
struct pose_s {
    double x = 0, y = 0, z = 0, h = 0, p = 0, b = 0, sx = 1, sy = 1, sz = 1;
};

std::string channels(const pose_s& pose)
{
    return number(pose.x) + " " + number(pose.y) + " " + number(pose.z) + " " + number(pose.h) + " " + number(pose.p) +
           " " + number(pose.b) + " " + number(pose.sx) + " " + number(pose.sy) + " " + number(pose.sz);
}

std::string channels(double x, double y, double z, double h, double p, double b)
{
    return channels(pose_s{x, y, z, h, p, b});
}

// A camera on a circle about the y axis, looking at what the shot targets.
pose_s orbit(double angle, double radius, double height)
{
    return {radius * std::sin(angle), height, -radius * std::cos(angle)};
}

// One moment of a shot: the camera and every moving object of the section, in the rig's order.
struct shot_pose_s {
    pose_s camera;
    std::vector<pose_s> objects;
};

// A shot's motion over the section: shot is its number, u runs 0..1 over the section, t is seconds
// into it.
using shot_f = std::function<shot_pose_s(int shot, double u, double t)>;

struct rig_object_s {
    const char* item;  // the LightWave scene's line that makes it: "LoadObject FILE" or "AddNullObject NAME"
    int parent = 0;    // 1-based among the rig's objects, 0 for none
};

// A section whose camera and moving objects are keyed: every shot is a LightWave scene of its own, its
// camera looking at the first object, and the section's scene script adds what stands still (lights,
// processes, fog, still objects).
struct rig_s {
    const char* section;
    const char* scene;
    std::vector<rig_object_s> objects;
    std::vector<double> shots;  // the beat each shot starts on, the first at 0
    shot_f pose;
};

shot_pose_s night(int, double u, double t)
{
    return {orbit(0.6 * u - 0.3, 11 - 5 * u, 1.5 - 1.2 * u), {{0, 0, 0, t * 25}}};
}

shot_pose_s valley(int, double u, double t)
{
    // Fly up the valley floor; the ship keeps ahead and sways, its exhaust behind it.
    const double z = -10 + 17 * u;
    const double x = 1.2 * std::sin(2 * pi * u);
    const double sx = 1.2 * std::sin(2 * pi * u + 0.5) + 0.6 * std::sin(t * 1.7);
    const double sz = z + 3.2;
    const double sy = show_beats::valley_height(sx, sz) + 1.3 + 0.2 * std::sin(t * 2.3);
    return {
        {x, show_beats::valley_height(x, z) + 1.9, z},
        {{sx, sy, sz, 20 * std::cos(2 * pi * u + 0.5), 0, -25 * std::sin(t * 1.7), 0.35, 0.35, 0.35}, {0, 0, -1, 180}}};
}

// The storm, the finale and the end look at a point between the knot and what stands above it, so
// both stay in frame.
shot_pose_s storm(int shot, double, double t)
{
    // Each shot circles the centre from its own side, distance and height.
    return {orbit(shot * 1.9 + t * 0.3, 11 + 2 * std::sin(shot * 0.7), 1.5 + 3 * std::sin(shot * 1.3 + 0.4)),
            {{0, 1.6, 0}, {0, 0, 0, t * 60, t * 40}, {0, 3.6, 0, -t * 90}}};
}

shot_pose_s finale(int, double u, double t)
{
    return {orbit(pi * 0.25 + u * pi * 0.6, 10.5 + 3 * u, 1.5 + 2 * u),
            {{0, 1.5, 0}, {0, 0, 0, t * 10}, {0, 3.2, 0, -t * 20}}};
}

shot_pose_s end(int, double u, double t)
{
    return {orbit(pi * 0.85 + u * 0.6, 13 + 5 * u, 3), {{0, 1.5, 0}, {0, 0, 0, t * 10}, {0, 3.2, 0, -t * 20}}};
}

const rig_s rigs[] = {
    {"night", "night.scn", {{"LoadObject crystal.lwo"}}, {0}, night},
    {"valley", "valley.scn", {{"LoadObject ship.lwo"}, {"LoadObject exhaust.emt", 1}}, {0}, valley},
    {"storm",
     "storm.scn",
     {{"AddNullObject Focus"}, {"LoadObject knot.lwo"}, {"LoadObject crystal.lwo"}},
     {0, 10, 20, 30},
     storm},
    {"finale", "finale.scn", {{"AddNullObject Focus"}, {"LoadObject knot.lwo"}, {"LoadObject gem.scn"}}, {0}, finale},
    {"end", "end.scn", {{"AddNullObject Focus"}, {"LoadObject knot.lwo"}, {"LoadObject gem.scn"}}, {0}, end},
};

constexpr int frames_per_second = 30;
// Frames between the keys of a rig: six keys a second, a spline between them.
constexpr int key_step = 5;

// A motion block keyed every key_step frames from 0 to frames (a multiple of key_step).
std::string keyed_motion(const char* keyword, int frames, const std::function<pose_s(double t)>& pose_at)
{
    std::string s = std::string(keyword) + " (unnamed)\n  9\n  " + std::to_string(frames / key_step + 1) + "\n";
    for (int frame = 0; frame <= frames; frame += key_step)
        s += "  " + channels(pose_at(static_cast<double>(frame) / frames_per_second)) + "\n  " + std::to_string(frame) +
             " 0 0 0 0\n";
    return s + "EndBehavior 1\n";
}

// One shot of a rig as a LightWave scene keyed over the whole section and a beat more, so that the
// next section's first shot takes over while it still runs.
std::string shot_scene(const rig_s& rig, const show_beats::section_s& section, int shot)
{
    const double seconds = (section.bars * show_beats::beats_per_bar + 1) * show_beats::beat_seconds;
    const int frames = static_cast<int>(std::ceil(seconds * frames_per_second / key_step)) * key_step;
    const double section_seconds = section.bars * show_beats::bar_seconds;
    const auto at = [&](double t) { return rig.pose(shot, std::min(t / section_seconds, 1.0), t); };
    std::string s = "LWSC\n1\n\nFirstFrame 0\nLastFrame " + std::to_string(frames) + "\nFrameStep 1\nFramesPerSecond " +
                    std::to_string(frames_per_second) + "\n";
    for (size_t i = 0; i < rig.objects.size(); ++i) {
        s += "\n" + std::string(rig.objects[i].item) + "\n" +
             keyed_motion("ObjectMotion", frames, [&](double t) { return at(t).objects.at(i); });
        if (rig.objects[i].parent)
            s += "ParentObject " + std::to_string(rig.objects[i].parent) + "\n";
    }
    s += "\nShowCamera 1 0\n" + keyed_motion("CameraMotion", frames, [&](double t) { return at(t).camera; });
    return s + "TargetObject 1\nZoomFactor 3.2\n";
}

// A motion block of a LightWave scene: one key a beat from the function, spline between them.
using key_f = std::function<std::string(double u, double t)>;

std::string motion(const char* keyword, int frames, int keys, const key_f& key)
{
    std::string s = std::string(keyword) + " (unnamed)\n  9\n  " + std::to_string(keys + 1) + "\n";
    for (int k = 0; k <= keys; ++k) {
        const double u = static_cast<double>(k) / keys;
        s += "  " + key(u, u * frames / 30.0) + "\n  " + std::to_string(static_cast<int>(std::lround(u * frames))) +
             " 0 0 0 0\n";
    }
    return s + "EndBehavior 1\n";
}

// The knot section as a LightWave scene that moves by itself: the camera circles and dips, the knot
// turns, the two lamps circle it with their flares, all keyed once a beat at 30 frames a second.
std::string knot_scene(const show_beats::section_s& section)
{
    const int beats = section.bars * show_beats::beats_per_bar;
    // One beat more than the section, so that the next section's first cut takes over while it runs.
    const int frames = static_cast<int>((beats + 1) * show_beats::beat_seconds * 30);
    const int keys = beats + 1;
    std::string s = "LWSC\n1\n\nFirstFrame 0\nLastFrame " + std::to_string(frames) +
                    "\nFrameStep 1\nFramesPerSecond 30\n\nLoadObject knot.lwo\n";
    s += motion("ObjectMotion", frames, keys, [](double, double t) { return channels(0, 0, 0, t * 20, t * 12, 0); });
    s += "\nAmbientColor 255 230 200\nAmbIntensity 0.15\n";
    const struct {
        const char* name;
        const char* color;
        double sign, height;
    } lamps[] = {{"Red", "255 64 50", 1, 2}, {"Cyan", "50 230 255", -1, -1.5}};
    for (const auto& lamp : lamps) {
        s += "\nAddLight\nLightName " + std::string(lamp.name) + "\n";
        s += motion("LightMotion", frames, keys, [&](double, double t) {
            const double a = t * 0.9;
            return channels(lamp.sign * 4 * std::cos(a), lamp.height, lamp.sign * 4 * std::sin(a), 0, 0, 0);
        });
        s += "LightColor " + std::string(lamp.color) +
             "\nLgtIntensity 1.2\nLightType 1\nLensFlare 1\nFlareIntensity 0.6\nLensFlareOptions 33\n";
    }
    s += "\nShowCamera 1 0\n";
    s += motion("CameraMotion", frames, keys, [](double u, double) {
        const double a = 2 * pi * u * 0.8;
        const double r = 8 - 2 * std::sin(pi * u);
        return channels(r * std::sin(a), 2.5 * std::cos(2 * pi * u), -r * std::cos(a), 0, 0, 0);
    });
    return s + "TargetObject 1\nZoomFactor 3.2\n";
}

// The fleet as a LightWave scene: the crystal turning on its pedestal, three ships circling it with
// their exhausts, the camera circling further out; the ships are where the audio environment's engine
// sounds sit, so those move with them.
std::string fleet_scene(const show_beats::section_s& section)
{
    const int beats = section.bars * show_beats::beats_per_bar;
    const int frames = static_cast<int>((beats + 1) * show_beats::beat_seconds * 30);
    const int keys = beats + 1;
    std::string s = "LWSC\n1\n\nFirstFrame 0\nLastFrame " + std::to_string(frames) +
                    "\nFrameStep 1\nFramesPerSecond 30\n\nLoadObject crystal.lwo\n";
    s += motion("ObjectMotion", frames, keys,
                [](double, double t) { return number(0) + " 0 0 " + number(t * 30) + " 0 0 1.3 1.3 1.3"; });
    s += "\nLoadObject pedestal.3ds\nObjectMotion (unnamed)\n  9\n  1\n  0 0 0 0 0 0 1 1 1\n  0 0 0 0 0\n";
    for (int i = 1; i <= 3; ++i) {
        s += "\nLoadObject ship.lwo\n";
        s += motion("ObjectMotion", frames, keys * 2, [i](double, double t) {
            const double a = t * (0.55 + 0.1 * i) + i * 2 * pi / 3;
            const double r = 3.5 + i * 0.9;
            const std::string key =
                channels(r * std::cos(a), 0.8 * std::sin(t + i), r * std::sin(a), -a * 180 / pi, 0, -30);
            // The third ship is the small one.
            return i == 3 ? key.substr(0, key.size() - 5) + "0.7 0.7 0.7" : key;
        });
    }
    for (int i = 1; i <= 2; ++i)
        s += "\nLoadObject exhaust.emt\nObjectMotion (unnamed)\n  9\n  1\n  0 0 -1 180 0 0 1 1 1\n  0 0 0 0 "
             "0\nParentObject " +
             std::to_string(2 + i) + "\n";
    s += "\nAmbientColor 120 140 255\nAmbIntensity 0.2\n\nAddLight\nLightName Core\n";
    s += "LightMotion (unnamed)\n  9\n  1\n  0 0.5 0 0 0 0 1 1 1\n  0 0 0 0 0\nLightColor 128 200 255\nLgtIntensity "
         "1.4\nLightType 1\n";
    s += "\nAddLight\nLightName Sun\nLightMotion (unnamed)\n  9\n  1\n  0 0 0 60 30 0 1 1 1\n  0 0 0 0 0\n"
         "LightColor 255 216 180\nLgtIntensity 0.7\nLightType 0\n";
    s += "\nShowCamera 1 0\n";
    s += motion("CameraMotion", frames, keys, [](double u, double) {
        const double a = -1.5 * pi * u + 0.4;
        const double r = 12 - 3 * u;
        return channels(r * std::sin(a), 3 + 2 * std::sin(pi * u), -r * std::cos(a), 0, 0, 0);
    });
    return s + "TargetObject 1\nZoomFactor 3.2\n";
}

class writer_c {
public:
    writer_c(std::string scene_dir_) : scene_dir(std::move(scene_dir_)) {}

    bool line(const std::string& text, std::ostream& out)
    {
        static const std::regex flashes(R"(^;@flashes (\S+) (\S+) (\S+) (\S+) (.*)$)");
        static const std::regex shots(R"(^;@shots (\S+)\s*$)");
        static const std::regex animated(R"(^;@animated (\S+) (\S+)\s*$)");
        static const std::regex play(R"(^;@play (\S+) (\S+)\s*$)");
        static const std::regex scene(R"(^;@scene (\S+)\s*$)");
        static const std::regex wait(R"(^WaitFor (\S+))");
        std::smatch m;
        const std::string expanded = times(text);
        if (std::regex_match(expanded, m, flashes))
            return flash_lines(m[1], std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5], out);
        if (std::regex_match(expanded, m, shots))
            return shot_lines(m[1], out);
        if (std::regex_match(expanded, m, animated))
            return animated_lines(m[1], m[2], out);
        if (std::regex_match(expanded, m, play))
            return play_lines(m[1], m[2], out);
        if (std::regex_match(expanded, m, scene))
            return scene_lines(m[1], out);
        if (std::regex_search(expanded, m, wait))
            now = std::stod(m[1]);
        out << expanded << "\n";
        return true;
    }

    // A scene without animations plays for ever: the last cut goes when the show's last bar ends.
    void finish(std::ostream& out)
    {
        if (!previous.empty())
            out << "WaitFor " << number(show_beats::seconds) << "\nRenderer.RemoveObject " << previous << "\n";
    }

private:
    static std::string times(const std::string& text)
    {
        static const std::regex time(R"(\{(bar|beat|beats) ([0-9.]+)\})");
        std::string result;
        auto begin = text.cbegin();
        for (std::sregex_iterator it(text.begin(), text.end(), time), end; it != end; ++it) {
            const std::smatch& m = *it;
            result.append(begin, m[0].first);
            const double n = std::stod(m[2]);
            result += number(m[1] == "bar" ? show_beats::bar_time(n) : show_beats::beat_time(n));
            begin = m[0].second;
        }
        result.append(begin, text.cend());
        return result;
    }

    bool flash_lines(const std::string& name, double first_bar, double bars, double every, const std::string& rest,
                     std::ostream& out)
    {
        const int count = static_cast<int>(bars * show_beats::beats_per_bar / every);
        for (int i = 0; i < count; ++i) {
            const double peak = show_beats::bar_time(first_bar) + show_beats::beat_time(i * every);
            out << "Renderer.AddEvent " << name << i + 1 << " FLASH DELAY=" << number(peak - now) << " " << rest
                << "\n";
        }
        return true;
    }

    // A keyed section: each shot's LightWave scene and a scene script that includes it with the
    // section's still parts, shown by a SCENE object from the shot's first beat, played from the
    // section's time so that processes and particles run on, in place of the shot before.
    bool shot_lines(const std::string& name, std::ostream& out)
    {
        const show_beats::section_s* section = find_section(name);
        const rig_s* rig = nullptr;
        for (const rig_s& r : rigs)
            if (name == r.section)
                rig = &r;
        if (!section || !rig) {
            std::cerr << "show-script: no section \"" << name << "\"\n";
            return false;
        }
        for (size_t shot = 0; shot < rig->shots.size(); ++shot) {
            const std::string base = name + "-" + std::to_string(shot + 1);
            std::ofstream keyed(scene_dir + "/" + base + ".lws");
            keyed << shot_scene(*rig, *section, static_cast<int>(shot));
            std::ofstream scene(scene_dir + "/" + base + ".scn");
            scene << "SCENE\nIncludeScene " << base << ".lws\nIncludeScene " << rig->scene << "\n";
            if (!keyed || !scene)
                return false;
            const double t = show_beats::beat_time(rig->shots[shot]);
            const std::string object = "Cut" + std::to_string(++cut_number);
            now = show_beats::bar_time(section->first_bar) + t;
            out << "WaitFor " << number(now) << "\nRenderer.AddObject " << object << " SCENE " << base
                << ".scn\nRenderer." << object << ".AddEvent Play PLAY START=" << number(t) << "\n";
            if (!previous.empty())
                out << "Renderer.RemoveObject " << previous << "\n";
            previous = object;
        }
        return true;
    }

    // A section that moves by itself: its LightWave scene written beside the shots, and one SCENE object
    // for the whole section, in place of the cut before.
    bool animated_lines(const std::string& name, const std::string& file, std::ostream& out)
    {
        const show_beats::section_s* section = write_lws(name);
        if (!section)
            return false;
        const std::string object = "Cut" + std::to_string(++cut_number);
        now = show_beats::bar_time(section->first_bar);
        out << "WaitFor " << number(now) << "\nRenderer.AddObject " << object << " SCENE " << file << "\n";
        return play_object(object, out);
    }

    // The same for a SCENE object the script made before (so that other objects can refer to it).
    bool play_lines(const std::string& name, const std::string& object, std::ostream& out)
    {
        const show_beats::section_s* section = write_lws(name);
        if (!section)
            return false;
        now = show_beats::bar_time(section->first_bar);
        out << "WaitFor " << number(now) << "\n";
        return play_object(object, out);
    }

    // A section that is a scene file of its own, shown from the last WaitFor in place of the one before.
    bool scene_lines(const std::string& file, std::ostream& out)
    {
        const std::string object = "Cut" + std::to_string(++cut_number);
        out << "Renderer.AddObject " << object << " SCENE " << file << "\n";
        return play_object(object, out);
    }

    const show_beats::section_s* write_lws(const std::string& name)
    {
        const show_beats::section_s* section = find_section(name);
        if (!section || (name != "knot" && name != "fleet")) {
            std::cerr << "show-script: no animated section \"" << name << "\"\n";
            return nullptr;
        }
        std::ofstream scene(scene_dir + "/" + name + ".lws");
        scene << (name == "knot" ? knot_scene(*section) : fleet_scene(*section));
        return scene ? section : nullptr;
    }

    bool play_object(const std::string& object, std::ostream& out)
    {
        out << "Renderer." << object << ".AddEvent Play PLAY\n";
        if (!previous.empty())
            out << "Renderer.RemoveObject " << previous << "\n";
        previous = object;
        return true;
    }

    std::string scene_dir;
    double now = 0;
    int cut_number = 0;
    std::string previous;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: show-script SOURCE.dem OUTPUT.dem SCENE_DIR\n", stderr);
        return 2;
    }
    std::ifstream source(argv[1]);
    if (!source) {
        std::perror(argv[1]);
        return 1;
    }
    std::ostringstream out;
    writer_c writer(argv[3]);
    std::string text;
    while (std::getline(source, text))
        if (!writer.line(text, out))
            return 1;
    writer.finish(out);
    std::ofstream output(argv[2]);
    output << out.str();
    if (!output) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
