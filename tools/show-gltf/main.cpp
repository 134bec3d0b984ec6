// show-gltf: writes the show's tunnel as a glTF 2.0 scene, as a demo maker's modelling tool would
// export it (+Y up, right-handed, the camera looking down -Z, animation sampled), for the build to turn
// into a LightWave scene with kesto-convert: eight rings on a turning parent, each turning on its own,
// a camera that flies through them banking, and a lamp that flies ahead of it.
//
// Usage: show-gltf OUT.gltf
#include "tools/show-beats/show_beats.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int ring_count = 8;
constexpr double ring_spacing = 5;
// Keys a second: every second frame at 30 frames a second, so the converter's straight lines between
// keys follow the curves closely.
constexpr int keys_per_second = 15;

using vec3 = std::array<float, 3>;
using quat = std::array<float, 4>;  // x, y, z, w as glTF stores them

// Unit quaternion for a turn about an axis, which must itself have length 1. Dividing by 360
// instead of 180 gives the half angle in radians: 180 degrees about z makes half pi/2 and the
// result (0, 0, 1, 0).
quat about(double ax, double ay, double az, double degrees)
{
    const double half = degrees * pi / 360;
    return {static_cast<float>(ax * std::sin(half)), static_cast<float>(ay * std::sin(half)),
            static_cast<float>(az * std::sin(half)), static_cast<float>(std::cos(half))};
}

// Hamilton product: the combined rotation applies b first and then a, so the order of the operands
// matters.
quat operator*(const quat& a, const quat& b)
{
    return {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

// The one binary buffer and the accessors into it, each in a buffer view of its own.
class buffer_c {
public:
    // Appends the items tightly packed, describes them with one view and one accessor, and returns
    // the accessor's index for the JSON to refer to. component must agree with T: 5126 goes with
    // float here and 5123 with uint16_t. With bounds set, items must not be empty, since the
    // search starts from the first one; glTF demands the bounds for vertex positions and key
    // times.
    template <class T, size_t N>
    int add(const std::vector<std::array<T, N>>& items, const char* type, int component, bool bounds)
    {
        const size_t offset = bytes.size();
        for (const auto& item : items)
            for (const T& v : item) {
                char raw[sizeof v];
                std::memcpy(raw, &v, sizeof v);
                bytes.append(raw, sizeof v);
            }
        // Padding keeps the next block's offset a multiple of 4, as float data needs: three 16-bit
        // items take 6 bytes and get 2 zeros. The view's byteLength below is worked out from the
        // items and leaves the padding out.
        while (bytes.size() % 4)
            bytes.push_back('\0');
        std::string range;
        if (bounds) {
            std::array<T, N> lo = items.front(), hi = items.front();
            for (const auto& item : items)
                for (size_t i = 0; i < N; ++i)
                    lo[i] = std::min(lo[i], item[i]), hi[i] = std::max(hi[i], item[i]);
            range = ",\"min\":" + list(lo) + ",\"max\":" + list(hi);
        }
        views.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                        ",\"byteLength\":" + std::to_string(items.size() * N * sizeof(T)) + "}");
        accessors.push_back("{\"bufferView\":" + std::to_string(views.size() - 1) +
                            ",\"componentType\":" + std::to_string(component) +
                            ",\"count\":" + std::to_string(items.size()) + ",\"type\":\"" + type + "\"" + range + "}");
        return static_cast<int>(accessors.size()) - 1;
    }

    // Gives bare object members without enclosing braces, for the caller to place in the root
    // object. It is a snapshot, so call it after the last add.
    std::string json() const
    {
        return "\"buffers\":[{\"byteLength\":" + std::to_string(bytes.size()) +
               ",\"uri\":\"data:application/octet-stream;base64," + base64(bytes) +
               "\"}],\"bufferViews\":" + join(views) + ",\"accessors\":" + join(accessors);
    }

    template <class T, size_t N> static std::string list(const std::array<T, N>& values)
    {
        std::string s = "[";
        for (size_t i = 0; i < N; ++i)
            s += (i ? "," : "") + number(static_cast<double>(values[i]));
        return s + "]";
    }

    // Six significant digits. The program never sets a locale, so the decimal point stays the dot
    // that JSON requires.
    static std::string number(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", v);
        return text;
    }

    static std::string join(const std::vector<std::string>& items)
    {
        std::string s = "[";
        for (size_t i = 0; i < items.size(); ++i)
            s += (i ? "," : "") + items[i];
        return s + "]";
    }

private:
    // Packs three bytes at a time into 24 bits and reads them back as four 6-bit digits. A short
    // last group of n bytes is filled up with zero bits and yields n + 1 digits, then '=' signs:
    // the single byte 1 becomes "AQ==".
    static std::string base64(const std::string& data)
    {
        static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string s;
        for (size_t i = 0; i < data.size(); i += 3) {
            const size_t n = std::min<size_t>(3, data.size() - i);
            uint32_t v = 0;
            for (size_t j = 0; j < 3; ++j)
                v = v << 8 | (j < n ? static_cast<unsigned char>(data[i + j]) : 0u);
            for (size_t j = 0; j < 4; ++j)
                s += j <= n ? digits[(v >> (18 - 6 * j)) & 63] : '=';
        }
        return s;
    }

    std::string bytes;
    std::vector<std::string> views, accessors;
};

// The ring: a tube of radius 0.25 around a circle of radius 3 in the x-y plane, 32 segments of six
// sides, every fourth segment a light; one primitive for the frame, one for the lights.
std::string ring_mesh(buffer_c& buffer)
{
    constexpr int segments = 32, sides = 6;
    constexpr double radius = 3, tube = 0.25;
    std::string primitives;
    for (int light = 0; light < 2; ++light) {
        std::vector<vec3> positions, normals;
        std::vector<std::array<uint16_t, 1>> indices;
        for (int i = 0; i < segments; ++i) {
            // The first pass keeps the 24 frame segments, the second the 8 light ones, where i is
            // a multiple of 4.
            if ((i % 4 == 0) != (light == 1))
                continue;
            // Each segment gets 12 vertices of its own, 6 at either end, and shares none with its
            // neighbours, so segments can be left out freely. The larger primitive has 24 * 12 =
            // 288 vertices, well within 16-bit indices.
            const uint16_t first = static_cast<uint16_t>(positions.size());
            for (int end = 0; end < 2; ++end) {
                const double a = 2 * pi * (i + end) / segments;
                for (int j = 0; j < sides; ++j) {
                    const double b = 2 * pi * j / sides;
                    // The unit direction from the tube's centre line to its surface; scaled by the
                    // tube radius and added to the point on the big circle, it also gives the
                    // position.
                    const vec3 n{static_cast<float>(std::cos(b) * std::cos(a)),
                                 static_cast<float>(std::cos(b) * std::sin(a)), static_cast<float>(std::sin(b))};
                    positions.push_back({static_cast<float>(radius * std::cos(a) + tube * n[0]),
                                         static_cast<float>(radius * std::sin(a) + tube * n[1]),
                                         static_cast<float>(tube * n[2])});
                    normals.push_back(n);
                }
            }
            for (int j = 0; j < sides; ++j) {
                // a and b lie on the segment's near end, d and c opposite them on the far end, and
                // the modulo closes the tube. With first = 12 and j = 5 the corners are 17, 12, 18
                // and 23.
                const uint16_t a = first + j, b = first + (j + 1) % sides, c = b + sides, d = a + sides;
                for (const uint16_t k : {a, b, c, a, c, d})
                    indices.push_back({k});
            }
        }
        const int position = buffer.add(positions, "VEC3", 5126, true);
        const int normal = buffer.add(normals, "VEC3", 5126, false);
        const int index = buffer.add(indices, "SCALAR", 5123, false);
        // The pass number doubles as the material index, so the materials array in main must list
        // the frame first and the light second.
        primitives += std::string(light ? "," : "") + "{\"attributes\":{\"POSITION\":" + std::to_string(position) +
                      ",\"NORMAL\":" + std::to_string(normal) + "},\"indices\":" + std::to_string(index) +
                      ",\"material\":" + std::to_string(light) + "}";
    }
    return "\"meshes\":[{\"name\":\"Ring\",\"primitives\":[" + primitives + "]}]";
}

struct flight_s {
    vec3 position;
    quat rotation;
};

// The camera flies down the rings (towards -z) swaying, turning a little and banking.
flight_s flight(double t, double seconds)
{
    // u runs from 0 to 1 over the flight, taking z from 8, in front of the first ring at 0, to
    // -32, just short of the last at -35. The sway stays within 0.8 and 0.6 of the axis, inside
    // the rings' inner radius of 2.75. In the rotation the bank is applied first, then the turn
    // about y.
    const double u = t / seconds;
    return {{static_cast<float>(0.8 * std::sin(t * 0.8)), static_cast<float>(0.6 * std::cos(t * 0.6)),
             static_cast<float>(8 - 40 * u)},
            about(0, 1, 0, -8 * std::sin(t * 0.5)) * about(0, 0, 1, -30 * std::sin(t * 0.4))};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: show-gltf OUT.gltf\n", stderr);
        return 2;
    }
    // Relies on show_beats.h having a section called "tunnel"; its length in bars sets the length
    // of the animation.
    const show_beats::section_s* tunnel = nullptr;
    for (const show_beats::section_s& section : show_beats::sections)
        if (std::string(section.name) == "tunnel")
            tunnel = &section;
    const show_beats::section_s& section = *tunnel;
    // One beat more than the section, so that the next section takes over while it still runs.
    const double seconds = (section.bars * show_beats::beats_per_bar + 1) * show_beats::beat_seconds;
    // Twelve bars and a beat last 24.5 seconds, or 367.5 key intervals, rounded to 368. One more
    // key closes the last interval, so 369 keys run from 0 to about 24.53 seconds.
    const int keys = static_cast<int>(std::lround(seconds * keys_per_second)) + 1;

    buffer_c buffer;
    const std::string meshes = ring_mesh(buffer);

    std::vector<std::array<float, 1>> times;
    std::vector<vec3> camera_positions, lamp_positions;
    std::vector<quat> camera_rotations, tunnel_rotations;
    std::vector<std::vector<quat>> ring_rotations(ring_count);
    for (int k = 0; k < keys; ++k) {
        // Computed from the key number rather than summed up, so rounding errors don't build up
        // over the flight.
        const double t = static_cast<double>(k) / keys_per_second;
        times.push_back({static_cast<float>(t)});
        const flight_s f = flight(t, seconds);
        camera_positions.push_back(f.position);
        camera_rotations.push_back(f.rotation);
        // Offset along the world's axes, 1.5 up and 10 further down the tunnel, so the camera's
        // turning and banking don't move the lamp.
        lamp_positions.push_back({f.position[0], f.position[1] + 1.5f, f.position[2] - 10});
        tunnel_rotations.push_back(about(0, 0, 1, t * 6));
        // Neighbouring rings turn opposite ways at 30 degrees a second. The parent's 6 come on
        // top, so in the world they turn at 36 and -24.
        for (int i = 0; i < ring_count; ++i)
            ring_rotations[i].push_back(about(0, 0, 1, (i % 2 ? -1 : 1) * t * 30));
    }
    // All the samplers share this one list of times, so each output passed to animate must hold
    // exactly one value per key.
    const int input = buffer.add(times, "SCALAR", 5126, true);
    std::vector<std::string> samplers, channels;
    // Adds a sampler and the channel that uses it; the channel takes the index of the sampler just
    // pushed, so the two must stay in this order.
    const auto animate = [&](int node, const char* path, int output) {
        samplers.push_back("{\"input\":" + std::to_string(input) + ",\"output\":" + std::to_string(output) +
                           ",\"interpolation\":\"LINEAR\"}");
        channels.push_back("{\"sampler\":" + std::to_string(samplers.size() - 1) +
                           ",\"target\":{\"node\":" + std::to_string(node) + ",\"path\":\"" + path + "\"}}");
    };

    // Nodes: the tunnel (0) holding the rings (1..8), the camera, the lamp and the back light.
    const int camera_node = ring_count + 1, lamp_node = ring_count + 2, back_node = ring_count + 3;
    // A node's index is its place in this list, so the pushes below must follow the numbering
    // above: tunnel 0, rings 1 to 8, camera 9, lamp 10, back light 11.
    std::vector<std::string> nodes;
    std::string children;
    for (int i = 1; i <= ring_count; ++i)
        children += (i > 1 ? "," : "") + std::to_string(i);
    nodes.push_back("{\"name\":\"Tunnel\",\"children\":[" + children + "]}");
    animate(0, "rotation", buffer.add(tunnel_rotations, "VEC4", 5126, false));
    for (int i = 0; i < ring_count; ++i) {
        // All the rings use mesh 0. The animation replaces only their rotation, so this
        // translation keeps them 5 apart, from z = 0 to -35.
        nodes.push_back("{\"name\":\"Ring" + std::to_string(i + 1) + "\",\"mesh\":0,\"translation\":[0,0," +
                        buffer_c::number(-ring_spacing * i) + "]}");
        animate(i + 1, "rotation", buffer.add(ring_rotations[i], "VEC4", 5126, false));
    }
    nodes.push_back("{\"name\":\"Flight\",\"camera\":0}");
    animate(camera_node, "translation", buffer.add(camera_positions, "VEC3", 5126, false));
    animate(camera_node, "rotation", buffer.add(camera_rotations, "VEC4", 5126, false));
    nodes.push_back("{\"name\":\"Lamp\",\"extensions\":{\"KHR_lights_punctual\":{\"light\":0}}}");
    animate(lamp_node, "translation", buffer.add(lamp_positions, "VEC3", 5126, false));
    // This light isn't animated. A directional light shines along its node's -Z, which the 170
    // degree turn and then the tilt point to about (-0.17, 0.34, 0.93): back against the flight
    // and somewhat upwards.
    nodes.push_back("{\"name\":\"Back\",\"rotation\":" + buffer_c::list(about(1, 0, 0, -20) * about(0, 1, 0, 170)) +
                    ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":1}}}");

    // The scene lists only root nodes; the rings are left out because they are reached as the
    // tunnel's children.
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"show-gltf\"},"
                       "\"extensionsUsed\":[\"KHR_lights_punctual\"],\"scene\":0,\"scenes\":[{\"nodes\":[0," +
                       std::to_string(camera_node) + "," + std::to_string(lamp_node) + "," + std::to_string(back_node) +
                       "]}],\"nodes\":" + buffer_c::join(nodes) + "," + meshes + ",";
    // The frame a dark steel, the lights glowing cyan.
    json += "\"materials\":[{\"name\":\"Frame\",\"pbrMetallicRoughness\":{\"baseColorFactor\":[0.35,0.39,0.51,1],"
            "\"metallicFactor\":0.6,\"roughnessFactor\":0.35}},{\"name\":\"Light\",\"pbrMetallicRoughness\":"
            "{\"baseColorFactor\":[0.24,0.9,1,1]},\"emissiveFactor\":[0.24,0.9,1]}],";
    // A vertical opening of 2 atan(1 / 3.2), the show's usual zoom.
    json +=
        "\"cameras\":[{\"type\":\"perspective\",\"perspective\":{\"yfov\":" + buffer_c::number(2 * std::atan(1 / 3.2)) +
        ",\"aspectRatio\":1.333333,\"znear\":0.3,\"zfar\":100}}],";
    // The order matters: the lamp's node refers to light 0 and the back light's node to light 1.
    json += "\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[{\"name\":\"Lamp\",\"type\":\"point\","
            "\"color\":[0.6,0.8,1],\"intensity\":400},{\"name\":\"Back\",\"type\":\"directional\","
            "\"color\":[1,0.4,0.8],\"intensity\":0.5}]}},";
    // The buffer comes last, when every add has been made, and the closing brace after it ends the
    // root object.
    json += "\"animations\":[{\"name\":\"Flight\",\"samplers\":" + buffer_c::join(samplers) +
            ",\"channels\":" + buffer_c::join(channels) + "}]," + buffer.json() + "}\n";

    std::ofstream out(argv[1], std::ios::binary);
    out << json;
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
