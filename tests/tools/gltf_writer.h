// Writes small glTF 2.0 scenes for the scene converter's tests: nodes with cube meshes, cameras and
// point lights, and animations of linear, step or cubic-spline keys, with the binary data in a file
// beside it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Builds the scene in two stages. The add functions append to lists and return the new item's
// index, which is both the handle for later calls and the index written into the glTF; nothing is
// ever removed, so indices stay valid. Numbers for meshes and animations go into the binary data
// at once, through accessor and view. At the end text() joins the lists into JSON and hands out
// the data. Indices passed in are not checked.
class gltf_writer_c {
public:
    // A cube of side 2 about the origin.
    int add_cube(std::array<float, 3> color)
    {
        // Eight corners shared by all faces: 0 to 3 lie at z = -1, and 4 to 7 above them at z = 1.
        const float p[] = {-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, 1, 1, -1, 1, 1, 1, 1, -1, 1, 1};
        // Two triangles a face, counter-clockwise seen from outside, so that the normals point
        // outwards. For example 0, 2, 1 on the face z = -1 gives a normal towards -z.
        const uint16_t faces[] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                  2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
        const int points = accessor(p, 8, "VEC3", true);
        const int indices = index_accessor(faces, 36);
        // Each cube gets a material of its own, even when two share a colour.
        const int material = static_cast<int>(materials.size());
        materials.push_back(color);
        meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(points) + "},\"indices\":" +
                         std::to_string(indices) + ",\"material\":" + std::to_string(material) + "}]}");
        return static_cast<int>(meshes.size()) - 1;
    }

    // Any number of points, each its own, in triangles.
    int add_point_cloud_mesh(uint32_t triangles)
    {
        // x and y together tell the points apart: point 298 is (42, 1, 12), from 298 % 256, 298 /
        // 256 and 4 * 3. The mesh has no indices, so each run of three points is a triangle, and
        // no material. At least one triangle is needed, because the bounds start from the first
        // point.
        std::vector<float> p;
        for (uint32_t i = 0; i < triangles * 3; ++i)
            p.insert(p.end(), {float(i % 256), float(i / 256), float((i % 7) * (i % 5))});
        const int points = accessor(p.data(), triangles * 3, "VEC3", true);
        meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":" + std::to_string(points) + "}}]}");
        return static_cast<int>(meshes.size()) - 1;
    }

    // The field of view is vertical and in radians, the aspect ratio is width over height; the
    // near and far planes are fixed.
    int add_camera(float yfov, float aspect)
    {
        cameras.push_back("{\"type\":\"perspective\",\"perspective\":{\"yfov\":" + number(yfov) +
                          ",\"aspectRatio\":" + number(aspect) + ",\"znear\":0.1,\"zfar\":100}}");
        return static_cast<int>(cameras.size()) - 1;
    }

    int add_point_light(float intensity) { return add_light("point", {1, 1, 1}, intensity); }

    // "point", "spot" (with its inner and outer cone angles, radians) or "directional".
    int add_light(const char* type, std::array<float, 3> color, float intensity, float inner = 0, float outer = 0)
    {
        std::string light = "{\"type\":\"" + std::string(type) + "\",\"color\":" + list(color.data(), 3) +
                            ",\"intensity\":" + number(intensity);
        // For the other types the cone angles are left out, whatever the caller passed.
        if (std::strcmp(type, "spot") == 0)
            light += ",\"spot\":{\"innerConeAngle\":" + number(inner) + ",\"outerConeAngle\":" + number(outer) + "}";
        lights.push_back(light + "}");
        return static_cast<int>(lights.size()) - 1;
    }

    // The rotation is a quaternion in the order x, y, z, w and replaces the node's former one.
    void set_rotation(int node, std::array<float, 4> rotation) { nodes[node].rotation = rotation; }

    using vec_t = std::array<float, 3>;

    // A new node has no mesh, camera, light or children and is not rotated. It is a root of the
    // scene until some node names it as a child.
    int add_node(const std::string& name, vec_t translation = {0, 0, 0}, vec_t scale = {1, 1, 1})
    {
        node_s node;
        node.name = name;
        node.translation = translation;
        node.scale = scale;
        nodes.push_back(node);
        return static_cast<int>(nodes.size()) - 1;
    }
    int add_mesh_node(const std::string& name, int mesh, vec_t translation = {0, 0, 0}, vec_t scale = {1, 1, 1})
    {
        const int node = add_node(name, translation, scale);
        nodes[node].mesh = mesh;
        return node;
    }
    int add_camera_node(const std::string& name, int camera, vec_t translation)
    {
        const int node = add_node(name, translation);
        nodes[node].camera = camera;
        return node;
    }
    int add_light_node(const std::string& name, int light, vec_t translation)
    {
        const int node = add_node(name, translation);
        nodes[node].light = light;
        return node;
    }

    // Replaces the whole list of children. Each must be the index of an existing node by the time
    // text() runs, which uses it to mark the nodes that are not roots.
    void set_children(int node, std::vector<int> children) { nodes[node].children = std::move(children); }

    // One channel: "translation" or "scale" (3 numbers a value) or "rotation" (4), interpolated
    // "LINEAR", "STEP" or "CUBICSPLINE" (then an in-tangent, the value and an out-tangent a key).
    void add_channel(int node, const char* path, const std::vector<float>& times, const std::vector<float>& values,
                     const char* interpolation = "LINEAR")
    {
        // The path decides how many floats make one value: 8 floats are two rotations.
        // Cubic-spline keys count three values each, so two translation keys come as 18 floats and
        // give an accessor of 6 elements for 2 times.
        const bool rotation = std::strcmp(path, "rotation") == 0;
        // glTF requires the smallest and largest value on the accessor of key times, hence the
        // bounds here and not on the output. There must be at least one time.
        const int input = accessor(times.data(), static_cast<uint32_t>(times.size()), "SCALAR", true);
        const auto count = static_cast<uint32_t>(values.size() / (rotation ? 4 : 3));
        const int output = accessor(values.data(), count, rotation ? "VEC4" : "VEC3", false);
        // Goes to the animation started last, so start_animation has to come first.
        animations.back().channels.push_back({node, path, input, output, interpolation});
    }

    // The channels added after it belong to this animation.
    void start_animation(const std::string& name) { animations.push_back({name, {}}); }

    // The glTF text, naming `bin_name` for its data; `bin` gets the data.
    std::string text(const std::string& bin_name, std::string& bin)
    {
        bin = data;
        std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[";
        // Only nodes that no other node lists as a child belong in the scene's own list. With
        // nodes 0, 1 and 2, where 1 is a child of 0, it reads [0,2].
        std::vector<bool> child(nodes.size());
        for (const node_s& n : nodes)
            for (int c : n.children)
                child[c] = true;
        // The comma depends on what has been written, not on i, because node 0 may itself be a
        // child and be skipped.
        bool first = true;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (!child[i]) {
                json += (first ? "" : ",") + std::to_string(i);
                first = false;
            }
        json += "]}],\"nodes\":[";
        for (size_t i = 0; i < nodes.size(); ++i) {
            const node_s& n = nodes[i];
            // Names go into the JSON unescaped, so they must not contain quotes or backslashes.
            // The std::string in the middle is needed because two literals cannot be added.
            json += (i ? ",{" : "{") + std::string("\"name\":\"") + n.name + "\"";
            // Index 0 is a real item, so absence is -1 and the tests are for >= 0.
            if (n.mesh >= 0)
                json += ",\"mesh\":" + std::to_string(n.mesh);
            if (n.camera >= 0)
                json += ",\"camera\":" + std::to_string(n.camera);
            if (n.light >= 0)
                json += ",\"extensions\":{\"KHR_lights_punctual\":{\"light\":" + std::to_string(n.light) + "}}";
            json += ",\"translation\":" + list(n.translation.data(), 3) +
                    ",\"rotation\":" + list(n.rotation.data(), 4) + ",\"scale\":" + list(n.scale.data(), 3);
            if (!n.children.empty()) {
                json += ",\"children\":[";
                for (size_t c = 0; c < n.children.size(); ++c)
                    json += (c ? "," : "") + std::to_string(n.children[c]);
                json += "]";
            }
            json += "}";
        }
        json += "]";
        json += section("meshes", meshes);
        json += section("cameras", cameras);
        std::vector<std::string> material_texts;
        // Only the colour varies: alpha is 1 and the metallic factor 0, which glTF would otherwise
        // take as 1.
        for (const auto& c : materials)
            material_texts.push_back("{\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + number(c[0]) + "," +
                                     number(c[1]) + "," + number(c[2]) + ",1],\"metallicFactor\":0}}");
        json += section("materials", material_texts);
        // Lights are an extension of glTF, so the file declares it only when it has some; nodes
        // refer to this list by index.
        if (!lights.empty()) {
            json +=
                ",\"extensionsUsed\":[\"KHR_lights_punctual\"],\"extensions\":{\"KHR_lights_punctual\":{\"lights\":[";
            for (size_t i = 0; i < lights.size(); ++i)
                json += (i ? "," : "") + lights[i];
            json += "]}}";
        }
        std::vector<std::string> animation_texts;
        for (const animation_s& a : animations) {
            // Each channel has its own sampler, written at the same position, so channel i can
            // name sampler i.
            std::string samplers, targets;
            for (size_t i = 0; i < a.channels.size(); ++i) {
                const channel_s& c = a.channels[i];
                samplers += (i ? "," : "") + std::string("{\"input\":") + std::to_string(c.input) +
                            ",\"output\":" + std::to_string(c.output) + ",\"interpolation\":\"" + c.interpolation +
                            "\"}";
                targets += (i ? "," : "") + std::string("{\"sampler\":") + std::to_string(i) +
                           ",\"target\":{\"node\":" + std::to_string(c.node) + ",\"path\":\"" + c.path + "\"}}";
            }
            animation_texts.push_back("{\"name\":\"" + a.name + "\",\"samplers\":[" + samplers + "],\"channels\":[" +
                                      targets + "]}");
        }
        json += section("animations", animation_texts);
        // Accessors and views were already written as text while the content was added. The byte
        // length is that of the data handed out in `bin`, which the caller has to store under
        // `bin_name`.
        json += ",\"accessors\":[" + accessors + "],\"bufferViews\":[" + views + "],\"buffers\":[{\"uri\":\"" +
                bin_name + "\",\"byteLength\":" + std::to_string(data.size()) + "}]}";
        return json;
    }

private:
    // Mesh, camera and light are indices into the writer's lists, with -1 for none.
    struct node_s {
        std::string name;
        int mesh = -1;  // a cube of the given colour
        int camera = -1;
        int light = -1;
        std::array<float, 3> translation{0, 0, 0};
        std::array<float, 4> rotation{0, 0, 0, 1};  // x, y, z, w
        std::array<float, 3> scale{1, 1, 1};
        std::vector<int> children;
    };

    // Input and output are accessor indices, for the key times and the values.
    struct channel_s {
        int node;
        std::string path;
        int input, output;
        std::string interpolation;
    };
    struct animation_s {
        std::string name;
        std::vector<channel_s> channels;
    };

    // Nine significant digits are enough to read back the same float: 0.1f is written as
    // 0.100000001.
    static std::string number(float value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.9g", value);
        return buffer;
    }
    static std::string list(const float* values, int count)
    {
        std::string text = "[";
        for (int i = 0; i < count; ++i)
            text += (i ? "," : "") + number(values[i]);
        return text + "]";
    }
    // Starts with a comma, so it can only follow another member of the object. An empty list
    // yields nothing at all, because glTF does not allow empty arrays here.
    static std::string section(const char* name, const std::vector<std::string>& items)
    {
        if (items.empty())
            return "";
        std::string text = ",\"" + std::string(name) + "\":[";
        for (size_t i = 0; i < items.size(); ++i)
            text += (i ? "," : "") + items[i];
        return text + "]";
    }

    // Appends the bytes to the shared data and returns the index of a new view on them. Padding
    // comes first, as an accessor's data must start at a multiple of its component size: after
    // three 16-bit indices, 6 bytes, two zeros follow and the next view starts at 8. The padding
    // belongs to no view.
    int view(const void* bytes, size_t size, bool indices)
    {
        while (data.size() % 4)
            data.push_back('\0');
        const size_t offset = data.size();
        data.append(static_cast<const char*>(bytes), size);
        views += (view_count ? "," : "") + std::string("{\"buffer\":0,\"byteOffset\":") + std::to_string(offset) +
                 ",\"byteLength\":" + std::to_string(size) + (indices ? ",\"target\":34963}" : "}");
        return view_count++;
    }

    // Puts floats into a view of their own and describes them. `count` is in elements, not floats:
    // 8 with "VEC3" reads 24 floats.
    int accessor(const float* values, uint32_t count, const char* type, bool bounds)
    {
        // The width comes from the type's text: "SCALAR" starts with S and has 1 component, while
        // the fourth character of "VEC3" is the digit 3.
        const int width = type[0] == 'S' ? 1 : type[3] - '0';
        const int v = view(values, sizeof(float) * count * width, false);
        std::string text = "{\"bufferView\":" + std::to_string(v) +
                           ",\"componentType\":5126,\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"";
        if (bounds) {
            // Low and high start from the first element, so `count` must be at least 1 when bounds
            // are asked for. Positions need them too under glTF.
            std::vector<float> low(values, values + width), high(values, values + width);
            for (uint32_t i = 0; i < count; ++i)
                for (int k = 0; k < width; ++k) {
                    low[k] = std::min(low[k], values[i * width + k]);
                    high[k] = std::max(high[k], values[i * width + k]);
                }
            text += ",\"min\":" + list(low.data(), width) + ",\"max\":" + list(high.data(), width);
        }
        accessors += (accessor_count ? "," : "") + text + "}";
        return accessor_count++;
    }

    // Indices are 16 bits wide, so a mesh written this way cannot refer to points beyond the
    // 16-bit range.
    int index_accessor(const uint16_t* values, uint32_t count)
    {
        const int v = view(values, sizeof(uint16_t) * count, true);
        accessors += (accessor_count ? "," : "") + std::string("{\"bufferView\":") + std::to_string(v) +
                     ",\"componentType\":5123,\"count\":" + std::to_string(count) + ",\"type\":\"SCALAR\"}";
        return accessor_count++;
    }

    std::vector<node_s> nodes;
    std::vector<std::string> meshes, cameras, lights;
    std::vector<std::array<float, 3>> materials;
    std::vector<animation_s> animations;
    std::string data, accessors, views;
    // The accessors and views are kept as joined text, which cannot be counted, so these hold the
    // next index of each and tell whether a comma is due.
    int accessor_count = 0, view_count = 0;
};
