#include "tools/kesto-convert/scene_converter.h"

#include "core/error.h"
#include "tools/kesto-convert/convert_module.h"
#include "tools/kesto-convert/model_converter.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/version.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <set>
#include <strings.h>
#include <utility>

namespace {

constexpr double to_degrees = 180.0 / std::numbers::pi;
// A key may move this far in time to land on a whole frame.
constexpr double key_time_tolerance = 1.0 / 120.0;
// Frame rates tried in turn; the last puts every key within half a frame of 1/120 s.
constexpr int frame_rates[] = {30, 25, 24, 60, 50, 120};
constexpr size_t name_limit = 60;
constexpr double frame_limit = 1e6;

using values_t = std::array<double, 9>;

struct trs_s {
    aiVector3D position{0, 0, 0};
    aiQuaternion rotation{1, 0, 0, 0};
    aiVector3D scale{1, 1, 1};
};

trs_s decompose(const aiMatrix4x4& matrix)
{
    trs_s trs;
    matrix.Decompose(trs.scale, trs.rotation, trs.position);
    return trs;
}

bool is_identity(const aiMatrix4x4& m)
{
    const aiMatrix4x4 identity;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m[r][c] != identity[r][c])
                return false;
    return true;
}

// Where `time` falls between two keys: the keys on either side and the fraction between them; before
// the first key and after the last the end key holds.
template <typename Key>
std::pair<const Key*, double> bracket(const Key* keys, unsigned count, double time, const Key** next)
{
    if (time <= keys[0].mTime || count == 1) {
        *next = &keys[0];
        return {&keys[0], 0.0};
    }
    if (time >= keys[count - 1].mTime) {
        *next = &keys[count - 1];
        return {&keys[count - 1], 0.0};
    }
    const Key* after = std::upper_bound(keys, keys + count, time, [](double t, const Key& k) { return t < k.mTime; });
    const Key* before = after - 1;
    *next = after;
    return {before, (time - before->mTime) / (after->mTime - before->mTime)};
}

using curve_paths_t = std::array<const gltf_curve_s*, 3>;

bool interpolated(const curve_paths_t* curves, gltf_curve_s::path_e path, gltf_curve_s::interpolation_e interpolation)
{
    return curves && (*curves)[path] && (*curves)[path]->interpolation == interpolation;
}

// A cubic spline's value at `seconds`, the tangents scaled by the length of the key's interval; the
// end keys hold outside the curve.
std::array<double, 4> hermite(const gltf_curve_s& curve, double seconds)
{
    const std::vector<double>& t = curve.times;
    const size_t w = static_cast<size_t>(curve.width);
    // part 0 is the in-tangent, 1 the value, 2 the out-tangent
    auto at = [&](size_t key, size_t part, size_t i) { return curve.values[(3 * key + part) * w + i]; };
    std::array<double, 4> out{};
    const size_t n = t.size();
    if (seconds <= t[0] || seconds >= t[n - 1]) {
        const size_t key = seconds <= t[0] ? 0 : n - 1;
        for (size_t i = 0; i < w; ++i)
            out[i] = at(key, 1, i);
        return out;
    }
    const size_t k = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), seconds) - t.begin()) - 1;
    const double d = t[k + 1] - t[k], s = (seconds - t[k]) / d, s2 = s * s, s3 = s2 * s;
    for (size_t i = 0; i < w; ++i)
        out[i] = (2 * s3 - 3 * s2 + 1) * at(k, 1, i) + (s3 - 2 * s2 + s) * d * at(k, 2, i) +
                 (-2 * s3 + 3 * s2) * at(k + 1, 1, i) + (s3 - s2) * d * at(k + 1, 0, i);
    return out;
}

// The node's local transform at `time` (ticks, `seconds` in seconds) as the tool that made the file
// plays it: straight lines between position and scale keys and the shorter arc between rotation
// keys, unless the glTF file's curves say a key holds until the next or the keys lie on a cubic
// spline; channels without keys keep the node's own transform.
trs_s sample(const aiNodeAnim& channel, const trs_s& rest, double time, double seconds, const curve_paths_t* curves)
{
    trs_s out = rest;
    auto vector_at = [&](const aiVectorKey* keys, unsigned count, gltf_curve_s::path_e path) {
        if (interpolated(curves, path, gltf_curve_s::cubic)) {
            const auto v = hermite(*(*curves)[path], seconds);
            return aiVector3D(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
        }
        const aiVectorKey* next;
        const auto [key, f] = bracket(keys, count, time, &next);
        if (interpolated(curves, path, gltf_curve_s::step))
            return key->mValue;
        return key->mValue + (next->mValue - key->mValue) * static_cast<float>(f);
    };
    if (channel.mNumPositionKeys)
        out.position = vector_at(channel.mPositionKeys, channel.mNumPositionKeys, gltf_curve_s::translation);
    if (channel.mNumScalingKeys)
        out.scale = vector_at(channel.mScalingKeys, channel.mNumScalingKeys, gltf_curve_s::scale);
    if (interpolated(curves, gltf_curve_s::rotation, gltf_curve_s::cubic)) {
        const auto q = hermite(*(*curves)[gltf_curve_s::rotation], seconds);
        const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        if (length > 1e-12)
            out.rotation = aiQuaternion(static_cast<float>(q[3] / length), static_cast<float>(q[0] / length),
                                        static_cast<float>(q[1] / length), static_cast<float>(q[2] / length));
    } else if (channel.mNumRotationKeys) {
        const aiQuatKey* next;
        const auto [key, f] = bracket(channel.mRotationKeys, channel.mNumRotationKeys, time, &next);
        if (interpolated(curves, gltf_curve_s::rotation, gltf_curve_s::step))
            out.rotation = key->mValue;
        else
            aiQuaternion::Interpolate(out.rotation, key->mValue, next->mValue, static_cast<float>(f));
    }
    return out;
}

using rotation_t = std::array<std::array<double, 3>, 3>;

// The rotation in the engine's space: negating z on both sides flips the signs of the entries that
// mix z with x or y.
rotation_t mirrored(const aiQuaternion& q)
{
    const aiMatrix3x3 m = q.GetMatrix();
    return {{{m.a1, m.a2, -m.a3}, {m.b1, m.b2, -m.b3}, {-m.c1, -m.c2, m.c3}}};
}

rotation_t product(const rotation_t& a, const rotation_t& b)
{
    rotation_t c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

// Heading, pitch and bank in degrees of a rotation that turns by bank about z, then pitch about x,
// then heading about y.
std::array<double, 3> heading_pitch_bank(const rotation_t& m)
{
    const double pitch = std::asin(std::clamp(-m[1][2], -1.0, 1.0));
    if (std::fabs(m[1][2]) < 1.0 - 1e-9)
        return {std::atan2(m[0][2], m[2][2]) * to_degrees, pitch * to_degrees,
                std::atan2(m[1][0], m[1][1]) * to_degrees};
    // Looking straight up or down, heading and bank turn about the same axis: heading takes it all.
    return {std::atan2(-m[2][0], m[0][0]) * to_degrees, pitch * to_degrees, 0.0};
}

double unwrap(double angle, double near) { return angle + 360.0 * std::round((near - angle) / 360.0); }

// Of the two heading, pitch and bank triples that give the same rotation, the one nearest `near`,
// each angle a whole number of turns from where it was: consecutive keys then turn the short way.
void nearest_angles(values_t& v, const values_t& near)
{
    const std::array<double, 3> other{v[3] + 180.0, 180.0 - v[4], v[5] + 180.0};
    std::array<double, 3> first{v[3], v[4], v[5]}, second = other;
    double first_distance = 0.0, second_distance = 0.0;
    for (int i = 0; i < 3; ++i) {
        first[i] = unwrap(first[i], near[3 + i]);
        second[i] = unwrap(second[i], near[3 + i]);
        first_distance += std::fabs(first[i] - near[3 + i]);
        second_distance += std::fabs(second[i] - near[3 + i]);
    }
    const auto& best = second_distance < first_distance - 1e-9 ? second : first;
    std::copy(best.begin(), best.end(), v.begin() + 3);
}

// The nine channels of a local transform in the engine's space; `basis` turns the item's own axes
// (a camera or light that looks along another axis than +z) before the node's rotation.
values_t channel_values(const trs_s& trs, const rotation_t* basis)
{
    rotation_t rotation = mirrored(trs.rotation);
    if (basis)
        rotation = product(rotation, *basis);
    const auto hpb = heading_pitch_bank(rotation);
    values_t v{trs.position.x, trs.position.y, -trs.position.z, hpb[0],     hpb[1],
               hpb[2],         trs.scale.x,    trs.scale.y,     trs.scale.z};
    // Adding zero turns −0 into 0, which the file then shows as such.
    for (double& value : v)
        value += 0.0;
    return v;
}

// The rotation that turns +z to `look` and +y to `up` (both in the library's space).
rotation_t basis_of(aiVector3D look, aiVector3D up)
{
    look.z = -look.z;
    up.z = -up.z;
    look.Normalize();
    up = up - look * (up * look);
    if (up.SquareLength() < 1e-12f)
        up = std::fabs(look.y) < 0.9f ? aiVector3D(0, 1, 0) - look * look.y : aiVector3D(1, 0, 0) - look * look.x;
    up.Normalize();
    const aiVector3D right = up ^ look;
    return {{{right.x, up.x, look.x}, {right.y, up.y, look.y}, {right.z, up.z, look.z}}};
}

bool has_texture(const aiMaterial& material)
{
    for (int type = aiTextureType_DIFFUSE; type <= AI_TEXTURE_TYPE_MAX; ++type)
        if (material.GetTextureCount(static_cast<aiTextureType>(type)))
            return true;
    return false;
}

std::string plural(size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A glTF file is JSON text, or binary with the magic "glTF".
bool starts_as_gltf(const char* name)
{
    std::FILE* file = std::fopen(name, "rb");
    if (!file)
        return false;
    char start[4] = {};
    int c;
    while ((c = std::fgetc(file)) == ' ' || c == '\t' || c == '\r' || c == '\n')
        ;
    start[0] = static_cast<char>(c);
    const size_t more = std::fread(start + 1, 1, 3, file);
    std::fclose(file);
    return c == '{' || (more == 3 && std::memcmp(start, "glTF", 4) == 0);
}

void note(const std::string& text) { std::fprintf(stderr, "kesto-convert: %s\n", text.c_str()); }

// The first `length` bytes of a plain file, or all of it when `length` is none; fatal when it
// cannot be read or is shorter.
std::vector<uint8_t> read_bytes(const std::string& name, std::optional<uint64_t> length)
{
    std::error_code error;
    const bool plain = std::filesystem::is_regular_file(name, error);
    const uint64_t size = plain ? std::filesystem::file_size(name, error) : 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(plain && !error ? std::fopen(name.c_str(), "rb") : nullptr,
                                                         std::fclose);
    if (!file)
        ::fatal(convert_module, name.c_str(), "Unable to read file!");
    if (length && size < *length)
        ::fatal(convert_module, name.c_str(), "glTF buffer longer than its data!");
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(length.value_or(size)));
    } catch (const std::bad_alloc&) {
        ::fatal(convert_module, name.c_str(), "Out of memory!");
    }
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        ::fatal(convert_module, name.c_str(), "Unable to read file!");
    return bytes;
}

// The item named `wanted`, or the first when no name is given, with the others listed; a name that
// none has is fatal `missing` with the name as object.
template <typename T>
const T* choose(T* const* items, unsigned count, const std::string& wanted, const char* kind, const char* missing)
{
    const T* chosen = nullptr;
    for (unsigned i = 0; i < count && !chosen; ++i)
        if (wanted.empty() || wanted == items[i]->mName.C_Str())
            chosen = items[i];
    if (!wanted.empty() && !chosen)
        ::fatal(convert_module, wanted.c_str(), missing);
    if (count > 1) {
        std::string others;
        for (unsigned i = 0; i < count; ++i)
            if (items[i] != chosen)
                others += std::string(others.empty() ? "" : ", ") + "\"" + items[i]->mName.C_Str() + "\"";
        note(std::string(kind) + " \"" + chosen->mName.C_Str() + "\" converted; the others (" + others +
             ") are chosen with --" + kind + " NAME");
    }
    return chosen;
}

}  // namespace

scene_converter_c::scene_converter_c(const char* file_name_, scene_options_s options_)
    : file_name(file_name_), options(std::move(options_))
{
}

void scene_converter_c::convert()
{
    Assimp::Importer importer;
    is_gltf = starts_as_gltf(file_name);
    // The file's own curves are read first: a glTF file that lies about its data goes no further.
    if (is_gltf) {
        const std::string name(file_name);
        const std::string folder =
            name.find('/') == std::string::npos ? std::string() : name.substr(0, name.rfind('/') + 1);
        const std::vector<uint8_t> bytes = read_bytes(name, std::nullopt);
        gltf = gltf_animation_reader_c(
                   file_name, bytes.data(), bytes.size(),
                   [&](const std::string& relative, uint64_t length) { return read_bytes(folder + relative, length); })
                   .read();
    }
    const aiScene* scene = importer.ReadFile(file_name, aiProcess_Triangulate | aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode) {
        note(importer.GetErrorString());
        ::fatal(convert_module, file_name, "Unable to read model!");
    }
    choose_animation(*scene);
    match_curves(*scene);
    choose_timing();
    choose_camera(*scene);
    for (unsigned i = 0; i < scene->mNumLights; ++i)
        lights.emplace(scene->mLights[i]->mName.C_Str(), scene->mLights[i]);
    find_carriers(*scene->mRootNode);

    visit(*scene, *scene->mRootNode, scene->mRootNode->mTransformation, 0);
    if (lws.objects.empty())
        ::fatal(convert_module, file_name, "Scene has no objects!");
    if (low[0] > high[0])
        low = high = {0.0, 0.0, 0.0};  // nulls only
    if (!camera_placed)
        add_framing_camera();

    const std::array<double, 3> centre{(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
    for (size_t i = 0; i < placed_lights.size(); ++i) {
        const aiLight& source = *placed_lights[i].light;
        lws_light_s& light = lws.lights[i];
        const aiColor3D& c = source.mColorDiffuse;
        const double strongest = std::max({c.r, c.g, c.b, 0.0f});
        if (strongest > 0.0)
            light.color = {static_cast<int>(std::lround(255.0 * std::max(c.r, 0.0f) / strongest)),
                           static_cast<int>(std::lround(255.0 * std::max(c.g, 0.0f) / strongest)),
                           static_cast<int>(std::lround(255.0 * std::max(c.b, 0.0f) / strongest))};
        // The engine's lights do not fade with distance: a light that does in the source is as
        // bright as it was at the middle of the scene.
        double falloff = 1.0;
        if (light.type != lws_light_s::distant) {
            const auto& p = placed_lights[i].position;
            const double d = std::hypot(p[0] - centre[0], p[1] - centre[1], p[2] - centre[2]);
            const double attenuation =
                source.mAttenuationConstant + source.mAttenuationLinear * d + source.mAttenuationQuadratic * d * d;
            if (attenuation > 1e-6)
                falloff = 1.0 / attenuation;
        }
        light.intensity = strongest * falloff;
    }
    note_limits();
    text = write_lws(lws);
}

std::string scene_converter_c::summary() const
{
    const size_t nulls =
        std::count_if(lws.objects.begin(), lws.objects.end(), [](const lws_object_s& o) { return o.null; });
    return plural(lws.objects.size() - nulls, "object", "objects") + ", " + plural(nulls, "null", "nulls") +
           ", 1 camera, " + plural(lws.lights.size(), "light", "lights") + ", " +
           plural(static_cast<size_t>(lws.last_frame - lws.first_frame + 1), "frame", "frames") + " at " +
           std::to_string(lws.frames_per_second) + " fps";
}

void scene_converter_c::choose_animation(const aiScene& scene)
{
    animation = choose(scene.mAnimations, scene.mNumAnimations, options.animation, "animation",
                       "No animation of that name in the scene!");
    if (!animation)
        return;
    if (animation->mTicksPerSecond > 0.0)
        ticks_per_second = animation->mTicksPerSecond;
    for (unsigned i = 0; i < animation->mNumChannels; ++i)
        channels.emplace(animation->mChannels[i]->mNodeName.C_Str(), animation->mChannels[i]);
    if (animation->mNumMorphMeshChannels || animation->mNumMeshChannels)
        note("animation \"" + std::string(animation->mName.C_Str()) +
             "\" changes the shape of meshes, which is not carried; they stay in their rest pose");
}

// The glTF file's curves of the chosen animation, by the name the library gives their node: its own
// name, or "nodes[N]" for the N-th node when it has none. Of nodes that share a name, the library
// keeps the channel of the first, and so does this.
void scene_converter_c::match_curves(const aiScene& scene)
{
    if (!animation || !is_gltf)
        return;
    if (gltf.animations.size() != scene.mNumAnimations) {
        note("the library reads other animations than the glTF file holds: curves are sampled as straight lines");
        return;
    }
    const size_t chosen = static_cast<size_t>(
        std::find(scene.mAnimations, scene.mAnimations + scene.mNumAnimations, animation) - scene.mAnimations);
    for (const gltf_curve_s& curve : gltf.animations[chosen]) {
        if (curve.interpolation == gltf_curve_s::linear)
            continue;
        const std::string& given = gltf.node_names[static_cast<size_t>(curve.node)];
        const std::string name =
            (given.empty() ? "nodes[" + std::to_string(curve.node) + "]" : given).substr(0, MAXLEN - 1);
        auto [entry, added] = curves.try_emplace(name);
        if (added || curve.node < entry->second.node)
            entry->second = {curve.node, {}};
        if (curve.node == entry->second.node && !entry->second.paths[curve.path])
            entry->second.paths[curve.path] = &curve;
    }
    if (!gltf.unread.empty())
        note("cubic-spline curves are sampled as straight lines between their keys: " + gltf.unread + " are not read");
}

// The lowest frame rate at which every key lands within 1/120 s of its time, and no two keys of one
// channel on the same frame.
void scene_converter_c::choose_timing()
{
    std::vector<std::vector<double>> times;
    for (const auto& [name, channel] : channels) {
        const std::pair<const aiVectorKey*, unsigned> vectors[] = {{channel->mPositionKeys, channel->mNumPositionKeys},
                                                                   {channel->mScalingKeys, channel->mNumScalingKeys}};
        for (const auto& [keys, count] : vectors) {
            times.emplace_back();
            for (unsigned k = 0; k < count; ++k)
                times.back().push_back(keys[k].mTime / ticks_per_second);
        }
        times.emplace_back();
        for (unsigned k = 0; k < channel->mNumRotationKeys; ++k)
            times.back().push_back(channel->mRotationKeys[k].mTime / ticks_per_second);
    }
    const double duration = animation ? animation->mDuration / ticks_per_second : 0.0;
    for (const int fps : frame_rates) {
        bool fits = true;
        for (const auto& channel_times : times) {
            std::set<long> frames;
            for (const double t : channel_times)
                fits = fits && std::fabs(std::round(t * fps) / fps - t) <= key_time_tolerance + 1e-9 &&
                       frames.insert(std::lround(t * fps)).second;
        }
        lws.frames_per_second = fps;
        if (fits)
            break;
    }
    const int fps = lws.frames_per_second;
    // Frame numbers must stay far from the ends of an int, and a key every frame must fit in memory.
    double longest = std::fabs(duration);
    for (const auto& channel_times : times)
        for (const double t : channel_times)
            longest = std::isfinite(t) ? std::max(longest, std::fabs(t)) : t;
    if (!(longest * fps <= frame_limit))
        ::fatal(convert_module, file_name, "Animation longer than a million frames!");
    lws.last_frame = static_cast<int>(std::lround(duration * fps));
    for (const auto& channel_times : times)
        for (const double t : channel_times) {
            lws.first_frame = std::min(lws.first_frame, static_cast<int>(std::lround(t * fps)));
            lws.last_frame = std::max(lws.last_frame, static_cast<int>(std::lround(t * fps)));
        }
}

void scene_converter_c::choose_camera(const aiScene& scene)
{
    camera =
        choose(scene.mCameras, scene.mNumCameras, options.camera, "camera", "No camera of that name in the scene!");
}

void scene_converter_c::note_limits() const
{
    if (!skinned.empty())
        note("warning: skinned meshes of " + skinned + " are converted in their rest pose");
    if (!morphing.empty())
        note("warning: morphing meshes of " + morphing + " are converted in their rest pose");
    if (textured)
        note("textures are not carried: the objects have no texture coordinates");
    if (dropped)
        note(std::to_string(dropped) + " polygons without area or of fewer than two points left out");
}

// A node is worth an item when it shows something, moves, or carries a node that does.
bool scene_converter_c::find_carriers(const aiNode& node)
{
    bool carries = node.mNumMeshes || channels.count(node.mName.C_Str()) || lights.count(node.mName.C_Str()) ||
                   (camera && node.mName == camera->mName);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        carries = find_carriers(*node.mChildren[i]) || carries;
    if (carries)
        carriers.insert(&node);
    return carries;
}

void scene_converter_c::visit(const aiScene& scene, const aiNode& node, const aiMatrix4x4& world, int parent)
{
    if (!carriers.count(&node))
        return;
    const aiNodeAnim* channel = channels.count(node.mName.C_Str()) ? channels.at(node.mName.C_Str()) : nullptr;
    const auto light = lights.find(node.mName.C_Str());
    const bool is_light = light != lights.end();
    const bool is_camera = camera && node.mName == camera->mName && !camera_placed;
    bool children_carry = false;
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        children_carry = children_carry || carriers.count(node.mChildren[i]);

    // A camera or light takes the node's motion itself unless the node also shows meshes or carries
    // other items; then the node becomes an object or null and the camera or light rides on it.
    int own = parent;
    const bool needs_object =
        node.mNumMeshes || ((is_light || is_camera) ? children_carry : channel || !is_identity(node.mTransformation));
    if (needs_object)
        own = add_object(scene, node, world, parent);
    if (is_light)
        add_light(*light->second, node, world, own, !needs_object);
    if (is_camera)
        add_camera(node, own, !needs_object);
    for (unsigned i = 0; i < node.mNumChildren; ++i)
        visit(scene, *node.mChildren[i], world * node.mChildren[i]->mTransformation, own);
}

int scene_converter_c::add_object(const aiScene& scene, const aiNode& node, const aiMatrix4x4& world, int parent)
{
    lws_object_s object;
    object.parent = parent;
    object.motion = motion_of(&node, nullptr);
    object.null = node.mNumMeshes == 0;
    if (object.null) {
        object.name = unique_name(node.mName.C_Str(), "");
    } else {
        object.name = unique_name(node.mName.C_Str(), ".lwo");
        // Reports about the object's own limits name the node.
        const std::string node_name = node.mName.length ? node.mName.C_Str() : object.name;
        model_converter_c converter(node_name.c_str());
        files.push_back({object.name, converter.convert_node(scene, node)});
        dropped += converter.summary().dropped;
        const std::string quoted = "\"" + node_name + "\"";
        for (unsigned m = 0; m < node.mNumMeshes; ++m) {
            const aiMesh& mesh = *scene.mMeshes[node.mMeshes[m]];
            if (mesh.mNumBones && skinned.find(quoted) == std::string::npos)
                skinned += (skinned.empty() ? "" : ", ") + quoted;
            if (mesh.mNumAnimMeshes && morphing.find(quoted) == std::string::npos)
                morphing += (morphing.empty() ? "" : ", ") + quoted;
            textured = textured || has_texture(*scene.mMaterials[mesh.mMaterialIndex]);
            for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
                const aiVector3D p = world * mesh.mVertices[v];
                const double place[3] = {p.x, p.y, -p.z};
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], place[k]);
                    high[k] = std::max(high[k], place[k]);
                }
            }
        }
    }
    lws.objects.push_back(std::move(object));
    return static_cast<int>(lws.objects.size());
}

void scene_converter_c::add_light(const aiLight& source, const aiNode& node, const aiMatrix4x4& world, int parent,
                                  bool own_motion)
{
    lws_light_s light;
    light.name = unique_name(node.mName.C_Str(), "");
    light.parent = parent;
    switch (source.mType) {
    case aiLightSource_DIRECTIONAL: light.type = lws_light_s::distant; break;
    case aiLightSource_SPOT:
        light.type = lws_light_s::spot;
        light.cone_angle = source.mAngleOuterCone * to_degrees;
        light.edge_angle = std::max(0.0f, source.mAngleOuterCone - source.mAngleInnerCone) * to_degrees;
        break;
    case aiLightSource_POINT: break;
    default:
        note("light \"" + light.name +
             "\" is neither a point, a spot nor a directional light; it becomes a point light");
        break;
    }
    const rotation_t basis =
        basis_of(source.mDirection.SquareLength() > 0 ? source.mDirection : aiVector3D(0, 0, -1), source.mUp);
    light.motion = motion_of(own_motion ? &node : nullptr, &basis);
    const aiVector3D p = world * aiVector3D(0, 0, 0);
    placed_lights.push_back({&source, {p.x, p.y, -p.z}});
    lws.lights.push_back(std::move(light));
}

void scene_converter_c::add_camera(const aiNode& node, int parent, bool own_motion)
{
    camera_placed = true;
    lws.camera.parent = parent;
    const rotation_t basis = basis_of(camera->mLookAt, camera->mUp);
    lws.camera.motion = motion_of(own_motion ? &node : nullptr, &basis);
    if (camera->mOrthographicWidth > 0.0f || camera->mHorizontalFOV <= 0.0f) {
        note("camera \"" + std::string(camera->mName.C_Str()) + "\" is orthographic; it is shown in perspective");
        return;
    }
    // The zoom factor sets the vertical opening: its half is atan(1 / zoom). The library gives the
    // horizontal opening and the width over the height. For glTF, whose cameras give the vertical
    // opening, versions up to 5.2 multiply it by the aspect ratio; later ones widen its tangent.
    const double aspect = camera->mAspect > 0.0f ? camera->mAspect : 1.0;
    const double horizontal = std::min(camera->mHorizontalFOV, 3.1f);
    const bool multiplied = aiGetVersionMajor() < 5 || (aiGetVersionMajor() == 5 && aiGetVersionMinor() <= 2);
    if (is_gltf && multiplied)
        lws.camera.zoom = 1.0 / std::tan(horizontal / aspect / 2.0);
    else
        lws.camera.zoom = aspect / std::tan(horizontal / 2.0);
}

// Seen from in front (down +z) at the distance at which the sphere round the meshes fills the
// picture's height.
void scene_converter_c::add_framing_camera()
{
    if (camera)
        note("camera \"" + std::string(camera->mName.C_Str()) +
             "\" hangs on no node: a still camera frames the whole scene from the front");
    else
        note("the scene has no camera: a still camera frames the whole scene from the front");
    const double radius = std::max(std::hypot(high[0] - low[0], high[1] - low[1], high[2] - low[2]) / 2.0, 1e-3);
    const double zoom = lws.camera.zoom;
    lws_key_s key;
    key.frame = lws.first_frame;
    key.values[0] = (low[0] + high[0]) / 2.0;
    key.values[1] = (low[1] + high[1]) / 2.0;
    key.values[2] = (low[2] + high[2]) / 2.0 - radius * std::sqrt(1.0 + zoom * zoom);
    lws.camera.motion = {key};
}

// The item's keys: one for each moment a channel of its node has a key, on the nearest frame, and
// one on the frame before each key that follows a held one. Where straight lines between those keys
// stray from what the tool played (a rotation about a changing axis, a cubic spline), every frame
// between them gets a key.
lws_motion_t scene_converter_c::motion_of(const aiNode* node, const rotation_t* basis) const
{
    const trs_s rest = node ? decompose(node->mTransformation) : trs_s{};
    const aiNodeAnim* channel =
        node && channels.count(node->mName.C_Str()) ? channels.at(node->mName.C_Str()) : nullptr;
    lws_key_s first;
    first.frame = lws.first_frame;
    first.values = channel_values(rest, basis);
    if (!channel)
        return {first};
    const auto found = curves.find(node->mName.C_Str());
    const curve_paths_t* paths = found != curves.end() ? &found->second.paths : nullptr;

    const int fps = lws.frames_per_second;
    auto frame_of = [&](double ticks) { return static_cast<int>(std::lround(ticks / ticks_per_second * fps)); };
    std::map<int, double> moments;  // frame: the key's own time in ticks
    auto add_times = [&](const auto* keys, unsigned count, gltf_curve_s::path_e path) {
        for (unsigned k = 0; k < count; ++k)
            moments.emplace(frame_of(keys[k].mTime), keys[k].mTime);
        // A held key ends on the frame before the next key, so that the straight line between them
        // holds too; keys on adjacent frames step at the frame boundary.
        if (interpolated(paths, path, gltf_curve_s::step))
            for (unsigned k = 1; k < count; ++k)
                if (const int held = frame_of(keys[k].mTime) - 1; held > frame_of(keys[k - 1].mTime))
                    moments.emplace(held, held * ticks_per_second / fps);
    };
    add_times(channel->mPositionKeys, channel->mNumPositionKeys, gltf_curve_s::translation);
    add_times(channel->mRotationKeys, channel->mNumRotationKeys, gltf_curve_s::rotation);
    add_times(channel->mScalingKeys, channel->mNumScalingKeys, gltf_curve_s::scale);
    if (moments.empty())
        return {first};

    auto values_at = [&](double ticks, const values_t& near) {
        values_t v = channel_values(sample(*channel, rest, ticks, ticks / ticks_per_second, paths), basis);
        nearest_angles(v, near);
        return v;
    };
    lws_motion_t keys;
    for (const auto& [frame, ticks] : moments) {
        lws_key_s key;
        key.frame = frame;
        key.values = values_at(ticks, keys.empty() ? first.values : keys.back().values);
        keys.push_back(key);
    }

    double extent = 1.0;
    for (int k = 0; k < 3; ++k)
        extent = std::max(extent, high[k] - low[k]);
    const double tolerance[3] = {1e-4 * extent, 0.01, 1e-4};  // position, degrees, scale
    lws_motion_t refined{keys.front()};
    for (size_t k = 1; k < keys.size(); ++k) {
        const lws_key_s& a = keys[k - 1];
        const lws_key_s& b = keys[k];
        std::vector<lws_key_s> between;
        bool straight = true;
        for (int f = a.frame + 1; f < b.frame; ++f) {
            const double s = double(f - a.frame) / (b.frame - a.frame);
            values_t line;
            for (int c = 0; c < 9; ++c)
                line[c] = a.values[c] + (b.values[c] - a.values[c]) * s;
            lws_key_s key;
            key.frame = f;
            key.values = values_at(f * ticks_per_second / fps, line);
            for (int c = 0; c < 9; ++c)
                straight = straight && std::fabs(key.values[c] - line[c]) <= tolerance[c / 3];
            between.push_back(key);
        }
        if (!straight)
            refined.insert(refined.end(), between.begin(), between.end());
        refined.push_back(b);
    }
    return refined;
}

// A name that is one token of the scene file and a safe file name, unique without regard to case.
std::string scene_converter_c::unique_name(const std::string& given, const char* suffix)
{
    std::string base;
    for (const char c : given.substr(0, name_limit))
        base += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    if (base.empty() || base == "_")
        base = "Item";
    std::string name = base + suffix;
    for (int n = 2; std::any_of(used_names.begin(), used_names.end(),
                                [&](const std::string& other) { return strcasecmp(other.c_str(), name.c_str()) == 0; });
         ++n)
        name = base + "_" + std::to_string(n) + suffix;
    used_names.push_back(name);
    return name;
}
