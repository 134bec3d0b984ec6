// show-script: writes the show's demo script from its source, with the times of the show's beats, and
// the camera cuts that move through each section's scene.
//
// In the source, "{bar N}" and "{beat N}" (N may have a fraction) become seconds from the show's start;
// "{beats N}" a length of N beats in seconds. A line ";@flashes NAME FIRST_BAR BARS EVERY REST" becomes one
// renderer FLASH every EVERY beats over those bars, each peaking on its beat (DELAY counted from the
// last WaitFor), named NAME and a number, with REST as its other parameters. A line ";@cuts SECTION"
// becomes the section's camera cuts: every cut a scene script of its own (written to the output folder)
// that includes the section's scene and places the camera and the moving items, shown by a SCENE object
// that replaces the one before and plays from the section's time, so processes and particles run on.
// A line ";@animated SECTION FILE" writes the section's LightWave scene (SECTION.lws, keyed from the same
// paths) and shows FILE, a scene that includes it, for the whole section in place of cuts; ";@play
// SECTION OBJECT" does the same with a SCENE object the script made earlier.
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
// Cuts per beat: enough that a moving camera reads as motion.
constexpr int cuts_per_beat = 2;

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

std::string vec(double x, double y, double z) { return "{" + number(x) + " " + number(y) + " " + number(z) + "}"; }

// What one cut's scene script says after including the section's scene: u runs 0..1 over the section,
// t is seconds into it.
using shot_f = std::function<std::string(double u, double t)>;

std::string orbit_camera(double angle, double radius, double height, const char* target)
{
    return "AddCamera Cam\nCameraPosition Cam " + vec(radius * std::sin(angle), height, -radius * std::cos(angle)) +
           "\nCameraTarget Cam " + target + "\n";
}

std::string shot_night(double u, double t)
{
    return orbit_camera(0.6 * u - 0.3, 11 - 5 * u, 1.5 - 1.2 * u, "Crystal") +
           "ObjectRotation Crystal " + vec(t * 25, 0, 0) + "\n";
}

std::string shot_valley(double u, double t)
{
    // Fly up the valley floor; the ship keeps ahead and sways.
    const double z = -10 + 17 * u;
    const double x = 1.2 * std::sin(2 * pi * u);
    const double sx = 1.2 * std::sin(2 * pi * u + 0.5) + 0.6 * std::sin(t * 1.7);
    const double sz = z + 3.2;
    const double sy = show_beats::valley_height(sx, sz) + 1.3 + 0.2 * std::sin(t * 2.3);
    return "AddCamera Cam\nCameraPosition Cam " + vec(x, show_beats::valley_height(x, z) + 1.9, z) +
           "\nCameraTarget Cam Ship\nObjectPosition Ship " + vec(sx, sy, sz) + "\nObjectRotation Ship " +
           vec(20 * std::cos(2 * pi * u + 0.5), 0, -25 * std::sin(t * 1.7)) + "\n";
}

std::string shot_tunnel(double u, double t)
{
    // Straight through the rings, banking; the rings turn against each other.
    const double z = -8 + 34 * u;
    std::string s = "AddCamera Cam\nCameraPosition Cam " + vec(0.8 * std::sin(t * 0.8), 0.6 * std::cos(t * 0.6), z) +
                    "\nCameraRotation Cam " + vec(8 * std::sin(t * 0.5), 0, 30 * std::sin(t * 0.4)) + "\n";
    for (int i = 1; i <= 8; ++i)
        s += "ObjectRotation Ring" + std::to_string(i) + " " + vec(0, 0, (i % 2 ? 1 : -1) * t * 30) + "\n";
    return s;
}

std::string shot_storm(double u, double t)
{
    // Four positions that jump with the beat, each turning about the centre.
    const int beat = static_cast<int>(t / show_beats::beat_seconds);
    const double a = beat * 1.9 + u * 2;
    return orbit_camera(a, 9 + 3 * std::sin(beat * 0.7), 4 * std::sin(beat * 1.3), "Knot") + "ObjectRotation Knot " +
           vec(t * 60, t * 40, 0) + "\nObjectRotation Crystal " + vec(-t * 90, 0, 0) + "\n";
}

std::string shot_finale(double u, double t)
{
    return orbit_camera(pi * 0.25 + u * pi * 0.6, 7 + 5 * u, 1 + 3 * u, "Knot") + "ObjectRotation Knot " +
           vec(t * 10, 0, 0) + "\nObjectRotation Gem " + vec(-t * 20, 0, 0) + "\n";
}

std::string shot_end(double u, double t)
{
    return orbit_camera(pi + u, 14 + 6 * u, 2, "Knot") + "ObjectRotation Knot " + vec(t * 6, 0, 0) + "\n";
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

std::string channels(double x, double y, double z, double h, double p, double b)
{
    return number(x) + " " + number(y) + " " + number(z) + " " + number(h) + " " + number(p) + " " + number(b) +
           " 1 1 1";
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
    s += motion("ObjectMotion", frames, keys, [](double, double t) {
        return number(0) + " 0 0 " + number(t * 30) + " 0 0 1.3 1.3 1.3";
    });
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
        s += "\nLoadObject exhaust.emt\nObjectMotion (unnamed)\n  9\n  1\n  0 0 -1 180 0 0 1 1 1\n  0 0 0 0 0\nParentObject " +
             std::to_string(2 + i) + "\n";
    s += "\nAmbientColor 120 140 255\nAmbIntensity 0.2\n\nAddLight\nLightName Core\n";
    s += "LightMotion (unnamed)\n  9\n  1\n  0 0.5 0 0 0 0 1 1 1\n  0 0 0 0 0\nLightColor 128 200 255\nLgtIntensity 1.4\nLightType 1\n";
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

struct section_shots_s {
    const char* section;
    const char* scene;
    shot_f shot;
};

const section_shots_s shots[] = {
    {"night", "night.scn", shot_night},   {"valley", "valley.scn", shot_valley},
    {"tunnel", "tunnel.scn", shot_tunnel},    {"storm", "storm.scn", shot_storm},
    {"finale", "finale.scn", shot_finale}, {"end", "end.scn", shot_end},
};

class writer_c {
public:
    writer_c(std::string scene_dir_) : scene_dir(std::move(scene_dir_)) {}

    bool line(const std::string& text, std::ostream& out)
    {
        static const std::regex flashes(R"(^;@flashes (\S+) (\S+) (\S+) (\S+) (.*)$)");
        static const std::regex cuts(R"(^;@cuts (\S+)\s*$)");
        static const std::regex animated(R"(^;@animated (\S+) (\S+)\s*$)");
        static const std::regex play(R"(^;@play (\S+) (\S+)\s*$)");
        static const std::regex wait(R"(^WaitFor (\S+))");
        std::smatch m;
        const std::string expanded = times(text);
        if (std::regex_match(expanded, m, flashes))
            return flash_lines(m[1], std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5], out);
        if (std::regex_match(expanded, m, cuts))
            return cut_lines(m[1], out);
        if (std::regex_match(expanded, m, animated))
            return animated_lines(m[1], m[2], out);
        if (std::regex_match(expanded, m, play))
            return play_lines(m[1], m[2], out);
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

    bool cut_lines(const std::string& name, std::ostream& out)
    {
        const show_beats::section_s* section = find_section(name);
        const section_shots_s* shot = nullptr;
        for (const section_shots_s& s : shots)
            if (name == s.section)
                shot = &s;
        if (!section || !shot) {
            std::cerr << "show-script: no section \"" << name << "\"\n";
            return false;
        }
        const int count = section->bars * show_beats::beats_per_bar * cuts_per_beat;
        const double step = show_beats::beat_seconds / cuts_per_beat;
        for (int i = 0; i < count; ++i) {
            const double t = i * step;
            const std::string file = name + "-" + std::to_string(i + 1) + ".scn";
            std::ofstream scene(scene_dir + "/" + file);
            scene << "SCENE\nIncludeScene " << shot->scene << "\n" << shot->shot(static_cast<double>(i) / count, t);
            if (!scene)
                return false;
            const std::string object = "Cut" + std::to_string(++cut_number);
            now = show_beats::bar_time(section->first_bar) + t;
            out << "WaitFor " << number(now) << "\nRenderer.AddObject " << object << " SCENE " << file << "\nRenderer."
                << object << ".AddEvent Play PLAY START=" << number(t) << "\n";
            if (!previous.empty())
                out << "Renderer.RemoveObject " << previous << "\n";
            previous = object;
        }
        return true;
    }

    // A section that moves by itself: its LightWave scene written beside the cuts, and one SCENE object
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

} // namespace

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
