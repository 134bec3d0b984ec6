#include "tools/kesto-convert/model_converter.h"

#include "core/error.h"
#include "core/string.h"
#include "tools/kesto-convert/convert_module.h"
#include "tools/kesto-convert/lwob_writer.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// LightWave's usual smoothing angle, 89.5 degrees: faces meeting at a right angle keep their edge.
constexpr float smoothing_angle = 1.562069680534925f;
constexpr size_t point_limit = 65536;    // point indices are 16 bits wide
constexpr size_t surface_limit = 32767;  // surface numbers are signed 16-bit, from 1

float clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

float strongest(const aiColor3D& c) { return std::max({c.r, c.g, c.b}); }

uint8_t color_byte(float value) { return static_cast<uint8_t>(std::lround(clamp01(value) * 255.0f)); }

// A fraction as the integer sub-chunks hold it, in 256ths.
uint16_t in_256ths(float value) { return static_cast<uint16_t>(std::lround(clamp01(value) * 256.0f)); }

}  // namespace

size_t model_converter_c::point_hash_s::operator()(const point_key_s& key) const
{
    return (size_t(key.bits[0]) * 0x9E3779B1u) ^ (size_t(key.bits[1]) * 0x85EBCA77u) ^
           (size_t(key.bits[2]) * 0xC2B2AE3Du);
}

model_converter_c::model_converter_c(const char* file_name_) : file_name(file_name_) {}

std::vector<uint8_t> model_converter_c::convert()
{
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(file_name, aiProcess_ValidateDataStructure);
    if (!scene || !scene->mRootNode) {
        std::fprintf(stderr, "kesto-convert: %s\n", importer.GetErrorString());
        ::fatal(convert_module, file_name, "Unable to read model!");
    }
    add_nodes(*scene);
    return object_bytes(*scene);
}

std::vector<uint8_t> model_converter_c::convert_node(const aiScene& scene, const aiNode& node)
{
    for (unsigned i = 0; i < node.mNumMeshes; ++i)
        add_mesh(*scene.mMeshes[node.mMeshes[i]], aiMatrix4x4());
    return object_bytes(scene);
}

std::vector<uint8_t> model_converter_c::object_bytes(const aiScene& scene)
{
    if (polygons.empty())
        ::fatal(convert_module, file_name, "Model has no triangles or lines!");
    lwob_writer_c out(file_name);
    write(out, scene);
    return out.finish();
}

// Every node's meshes in the node's world transform, parents before children.
void model_converter_c::add_nodes(const aiScene& scene)
{
    std::vector<std::pair<const aiNode*, aiMatrix4x4>> pending{{scene.mRootNode, scene.mRootNode->mTransformation}};
    while (!pending.empty()) {
        const auto [node, world] = pending.back();
        pending.pop_back();
        for (unsigned i = 0; i < node->mNumMeshes; ++i)
            add_mesh(*scene.mMeshes[node->mMeshes[i]], world);
        for (unsigned i = node->mNumChildren; i-- > 0;)
            pending.emplace_back(node->mChildren[i], world * node->mChildren[i]->mTransformation);
    }
}

// Polygons of more than three corners are cut by our own ear clipper, which takes every shape the
// library's triangulation loses parts of (long spirals, polygons that cross themselves).
void model_converter_c::add_mesh(const aiMesh& mesh, const aiMatrix4x4& transform)
{
    // Negating z mirrors every triangle, and so does a transform that turns space inside out; each
    // mirror reverses the winding once more.
    const bool reverse = transform.Determinant() >= 0.0f;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices < 2) {
            ++counts.dropped;
            continue;
        }
        corners.resize(face.mNumIndices);
        for (unsigned k = 0; k < face.mNumIndices; ++k)
            corners[k] = point_of(transform * mesh.mVertices[face.mIndices[k]]);
        if (face.mNumIndices <= 3) {
            add_polygon(corners.data(), static_cast<uint16_t>(face.mNumIndices), mesh.mMaterialIndex, reverse);
            continue;
        }
        places.resize(corners.size());
        for (size_t k = 0; k < corners.size(); ++k)
            places[k] = {points[3 * corners[k]], points[3 * corners[k] + 1], points[3 * corners[k] + 2]};
        const std::vector<ear_clipper_c::triangle_t>& triangles =
            clipper.clip(places.data(), static_cast<uint32_t>(places.size()));
        if (triangles.empty())
            ++counts.dropped;
        else if (clipper.rough())
            ++counts.rough;
        for (const ear_clipper_c::triangle_t& t : triangles) {
            const uint16_t triangle[3] = {corners[t[0]], corners[t[1]], corners[t[2]]};
            add_polygon(triangle, 3, mesh.mMaterialIndex, reverse);
        }
    }
}

void model_converter_c::add_polygon(const uint16_t* point, uint16_t count, uint32_t material, bool reverse)
{
    polygon_s polygon{count, {point[0], point[1], count == 3 ? point[2] : uint16_t(0)}, material};
    if (count == 3 && reverse)
        std::swap(polygon.point[1], polygon.point[2]);
    const bool degenerate =
        polygon.point[0] == polygon.point[1] ||
        (count == 3 && (polygon.point[1] == polygon.point[2] || polygon.point[0] == polygon.point[2]));
    if (degenerate) {
        ++counts.dropped;
        return;
    }
    polygons.push_back(polygon);
}

// Points at exactly the same place are one point, whichever mesh they come from.
uint16_t model_converter_c::point_of(const aiVector3D& position)
{
    // Adding zero turns -0 into +0, so that both are the same point.
    const float place[3] = {position.x + 0.0f, position.y + 0.0f, -position.z + 0.0f};
    point_key_s key;
    std::memcpy(key.bits, place, sizeof place);
    const auto found = point_index.find(key);
    if (found != point_index.end())
        return found->second;
    if (point_index.size() == point_limit)
        ::fatal(convert_module, file_name, "More than 65536 points; a LightWave object cannot index them!");
    const uint16_t index = static_cast<uint16_t>(point_index.size());
    point_index.emplace(key, index);
    points.insert(points.end(), place, place + 3);
    return index;
}

void model_converter_c::write(lwob_writer_c& out, const aiScene& scene)
{
    // Surfaces are numbered from 1 in the order of the materials that polygons use.
    std::vector<uint32_t> surface_of(scene.mNumMaterials, 0);
    for (const polygon_s& p : polygons)
        surface_of[p.material] = 1;
    std::vector<uint32_t> used;
    for (uint32_t m = 0; m < scene.mNumMaterials; ++m)
        if (surface_of[m]) {
            used.push_back(m);
            surface_of[m] = static_cast<uint32_t>(used.size());
        }
    if (used.size() > surface_limit)
        ::fatal(convert_module, file_name, "More than 32767 materials; a LightWave object cannot number them!");

    // Surfaces are found by name without regard to letter case, so names must differ in more than that.
    std::vector<std::string> names;
    for (uint32_t m : used) {
        aiString given;
        scene.mMaterials[m]->Get(AI_MATKEY_NAME, given);
        const std::string base = given.length ? given.C_Str() : "Surface";
        std::string name = base;
        for (int n = 2;
             std::any_of(names.begin(), names.end(),
                         [&](const std::string& other) { return equal_nocase(other.c_str(), name.c_str()); });
             ++n)
            name = base + " " + std::to_string(n);
        names.push_back(name);
    }

    out.begin_chunk("PNTS");
    for (float coordinate : points)
        out.f32(coordinate);
    out.end_chunk();
    out.begin_chunk("SRFS");
    for (const std::string& name : names)
        out.name(name.c_str());
    out.end_chunk();
    out.begin_chunk("POLS");
    for (const polygon_s& p : polygons) {
        out.u16(p.count);
        for (uint16_t k = 0; k < p.count; ++k)
            out.u16(p.point[k]);
        out.u16(static_cast<uint16_t>(surface_of[p.material]));
        ++(p.count == 2 ? counts.lines : counts.triangles);
    }
    out.end_chunk();
    for (size_t s = 0; s < used.size(); ++s)
        write_surface(out, *scene.mMaterials[used[s]], names[s].c_str());

    counts.points = static_cast<uint32_t>(point_index.size());
    counts.surfaces = static_cast<uint32_t>(used.size());
}

// The material's lighting in LightWave's terms: the diffuse colour as the colour at full
// diffusion, the specular colour's strongest channel as specularity with the shininess as the
// highlight's exponent, emission as luminosity, opacity as transparency. Each level is written as
// an integer and as an exact float.
void model_converter_c::write_surface(lwob_writer_c& out, const aiMaterial& material, const char* name)
{
    aiColor3D diffuse(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f), specular(0, 0, 0), emissive(0, 0, 0);
    float shininess = 0.0f, strength = 1.0f, opacity = 1.0f;
    int two_sided = 0, shading = aiShadingMode_Gouraud;
    material.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    material.Get(AI_MATKEY_COLOR_SPECULAR, specular);
    material.Get(AI_MATKEY_COLOR_EMISSIVE, emissive);
    material.Get(AI_MATKEY_SHININESS, shininess);
    material.Get(AI_MATKEY_SHININESS_STRENGTH, strength);
    material.Get(AI_MATKEY_OPACITY, opacity);
    material.Get(AI_MATKEY_TWOSIDED, two_sided);
    material.Get(AI_MATKEY_SHADING_MODEL, shading);

    // Without an exponent a highlight would cover the whole surface: no exponent, no highlight.
    const float specularity = shininess > 0.0f ? clamp01(strongest(specular) * strength) : 0.0f;
    const float luminosity = clamp01(strongest(emissive));
    const float transparency = 1.0f - clamp01(opacity);
    uint16_t flags = 0;
    if (shading != aiShadingMode_Flat)
        flags |= 0x4;
    if (two_sided)
        flags |= 0x100;
    const float gloss_units = std::isnan(shininess) ? 1.0f : std::clamp(std::round(shininess * 8.0f), 1.0f, 65535.0f);

    out.begin_chunk("SURF");
    out.name(name);
    out.begin_subchunk("COLR");
    const uint8_t color[4] = {color_byte(diffuse.r), color_byte(diffuse.g), color_byte(diffuse.b), 0};
    out.raw(color, sizeof color);
    out.end_subchunk();
    const std::pair<const char*, uint16_t> integers[] = {{"FLAG", flags},
                                                         {"LUMI", in_256ths(luminosity)},
                                                         {"DIFF", 256},
                                                         {"SPEC", in_256ths(specularity)},
                                                         {"TRAN", in_256ths(transparency)},
                                                         {"GLOS", static_cast<uint16_t>(gloss_units)}};
    for (const auto& [id, value] : integers) {
        out.begin_subchunk(id);
        out.u16(value);
        out.end_subchunk();
    }
    const std::pair<const char*, float> floats[] = {
        {"VLUM", luminosity}, {"VDIF", 1.0f}, {"VSPC", specularity}, {"VTRN", transparency}, {"SMAN", smoothing_angle}};
    for (const auto& [id, value] : floats) {
        out.begin_subchunk(id);
        out.f32(value);
        out.end_subchunk();
    }
    out.end_chunk();
}
