// show-assets: makes the show's models and pictures, the same byte for byte on every run: LightWave
// objects (a torus knot, a crystal, a valley, a ship, a tunnel ring), a 3D Studio file (a pedestal
// with its material and a lamp), PNG images (the sky, the textures, a glow) and WAV sounds (a hum, a chime).
//
// Usage: show-assets OUTPUT_DIR
#include "tools/show-assets/lwob_model.h"
#include "tools/show-assets/png_out.h"
#include "tools/show-assets/studio_writer.h"
#include "tools/show-beats/show_beats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float pi = 3.14159265358979f;

lwob_vec_s operator-(lwob_vec_s a, lwob_vec_s b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
lwob_vec_s operator+(lwob_vec_s a, lwob_vec_s b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
lwob_vec_s operator*(lwob_vec_s a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(lwob_vec_s a, lwob_vec_s b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
lwob_vec_s cross(lwob_vec_s a, lwob_vec_s b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector comes back unchanged instead of being divided by zero; tube relies on this to
// notice a side vector that vanished.
lwob_vec_s normalized(lwob_vec_s a)
{
    const float length = std::sqrt(dot(a, a));
    return length > 0 ? a * (1 / length) : a;
}

// A mesh being built: points kept beside the writer, so that triangles can be turned to face out.
struct builder_s {
    lwob_model_c writer;
    std::vector<lwob_vec_s> points;

    // Adds to both lists so that one index serves both; a point given straight to the writer would
    // shift them apart, and triangle would test the wrong corners.
    int point(lwob_vec_s p)
    {
        points.push_back(p);
        return writer.add_point(p);
    }
    // The triangle's front faces along `outward`.
    void triangle(int a, int b, int c, int surface, lwob_vec_s outward)
    {
        // A negative product means the front faces away from outward, so two corners are swapped.
        // Corners (0,0,0), (1,0,0), (0,0,1) give the normal (0,-1,0); with outward (0,1,0) the
        // product is -1, so b and c change places.
        const lwob_vec_s n = cross(points[b] - points[a], points[c] - points[a]);
        if (dot(n, outward) < 0)
            std::swap(b, c);
        writer.add_triangle(a, b, c, surface);
    }
    // The corners must go round the outline in order, since the split runs from a to c. Each half
    // is turned on its own, so the quad need not be flat.
    void quad(int a, int b, int c, int d, int surface, lwob_vec_s outward)
    {
        triangle(a, b, c, surface, outward);
        triangle(a, c, d, surface, outward);
    }
};

// A tube of `sides` around a closed curve of `steps` points; outward from the curve.
void tube(builder_s& mesh, const std::vector<lwob_vec_s>& curve, float radius, int sides, int surface)
{
    const int steps = static_cast<int>(curve.size());
    const int first = static_cast<int>(mesh.points.size());
    std::vector<lwob_vec_s> centers;
    for (int i = 0; i < steps; ++i) {
        // Direction from the previous point to the next, wrapping at both ends: of 180 points,
        // number 0 uses 1 and 179. Adding steps before subtracting keeps the remainder from going
        // negative.
        const lwob_vec_s tangent = normalized(curve[(i + 1) % steps] - curve[(i + steps - 1) % steps]);
        // A frame from the tangent and the curve's pull towards the centre, stable for these curves.
        lwob_vec_s side = normalized(cross(tangent, lwob_vec_s{0, 1, 0}));
        // side has length 1 or, where the tangent runs straight along y and the cross product
        // vanishes, length 0; then x serves instead, being square to y.
        if (dot(side, side) < 0.5f)
            side = {1, 0, 0};
        const lwob_vec_s up = normalized(cross(side, tangent));
        for (int j = 0; j < sides; ++j) {
            const float a = 2 * pi * static_cast<float>(j) / static_cast<float>(sides);
            mesh.point(curve[i] + side * (radius * std::cos(a)) + up * (radius * std::sin(a)));
        }
        centers.push_back(curve[i]);
    }
    for (int i = 0; i < steps; ++i)
        for (int j = 0; j < sides; ++j) {
            // Point j of ring i is at first + i * sides + j. The remainders join the last side to
            // the first and the last ring to ring 0, so the tube closes without repeated points.
            const int a = first + i * sides + j, b = first + i * sides + (j + 1) % sides;
            const int c = first + ((i + 1) % steps) * sides + (j + 1) % sides,
                      d = first + ((i + 1) % steps) * sides + j;
            mesh.quad(a, b, c, d, surface, mesh.points[a] - centers[i]);
        }
}

bool knot(const std::string& dir)
{
    builder_s mesh;
    lwob_surface_s gold;
    gold.name = "Gold";
    gold.color[0] = 255, gold.color[1] = 190, gold.color[2] = 90;
    gold.specular = 200, gold.glossiness = 40, gold.flags = 0x4;
    gold.image = "marble.png", gold.map_type = "Cylindrical Image Map", gold.axis = 1;
    gold.map_size = {4, 2, 4}, gold.width_wrap = 3;
    const int surface = mesh.writer.add_surface(gold);
    // The (2, 3) torus knot.
    std::vector<lwob_vec_s> curve;
    // t stops one step short of a full turn, as tube itself joins the last point to the first. The
    // curve circles the y axis twice while its radius swings three times between 0.75 and 1.85.
    for (int i = 0; i < 180; ++i) {
        const float t = 2 * pi * static_cast<float>(i) / 180;
        const float r = 1.3f + 0.55f * std::cos(3 * t);
        curve.push_back({r * std::cos(2 * t), 0.55f * std::sin(3 * t), r * std::sin(2 * t)});
    }
    tube(mesh, curve, 0.28f, 12, surface);
    return mesh.writer.write((dir + "/knot.lwo").c_str());
}

bool crystal(const std::string& dir)
{
    builder_s mesh;
    lwob_surface_s ice;
    ice.name = "Ice";
    ice.color[0] = 110, ice.color[1] = 190, ice.color[2] = 255;
    ice.specular = 256, ice.glossiness = 64, ice.luminosity = 70, ice.transparency = 90;
    const int facets = mesh.writer.add_surface(ice);
    lwob_surface_s edge;
    edge.name = "Edge";
    edge.color[0] = 200, edge.color[1] = 240, edge.color[2] = 255;
    edge.luminosity = 256, edge.flags = 0x200;
    const int edges = mesh.writer.add_surface(edge);
    const int sides = 7;
    const int top = mesh.point({0, 2.2f, 0}), bottom = mesh.point({0, -1.6f, 0});
    std::vector<int> upper, lower;
    for (int j = 0; j < sides; ++j) {
        const float a = 2 * pi * static_cast<float>(j) / sides;
        upper.push_back(mesh.point({0.8f * std::cos(a), 0.5f, 0.8f * std::sin(a)}));
        lower.push_back(mesh.point({0.62f * std::cos(a + 0.4f), -0.3f, 0.62f * std::sin(a + 0.4f)}));
    }
    for (int j = 0; j < sides; ++j) {
        const int k = (j + 1) % sides;
        // Both corners lie at y = 0.5, so their sum points outward and also upward. That is close
        // enough for the belt, and adding or taking away y leans it towards the tip being capped.
        const lwob_vec_s out = normalized(mesh.points[upper[j]] + mesh.points[upper[k]]);
        mesh.triangle(top, upper[j], upper[k], facets, out + lwob_vec_s{0, 1, 0});
        mesh.quad(upper[j], upper[k], lower[k], lower[j], facets, out);
        mesh.triangle(bottom, lower[j], lower[k], facets, out - lwob_vec_s{0, 1, 0});
        // Three lines per side: top tip to upper ring, along the upper ring, and bottom tip to
        // lower ring. The belt and the lower ring stay without lines.
        mesh.writer.add_line(top, upper[j], edges);
        mesh.writer.add_line(upper[j], upper[k], edges);
        mesh.writer.add_line(bottom, lower[j], edges);
    }
    return mesh.writer.write((dir + "/crystal.lwo").c_str());
}

bool valley(const std::string& dir)
{
    builder_s mesh;
    lwob_surface_s ground;
    ground.name = "Ground";
    ground.color[0] = 150, ground.color[1] = 200, ground.color[2] = 140;
    ground.flags = 0x4, ground.specular = 30, ground.glossiness = 8;
    ground.image = "rock.png", ground.map_type = "Planar Image Map", ground.axis = 1;
    ground.map_size = {6, 1, 6};
    const int surface = mesh.writer.add_surface(ground);
    const int n = 40;
    const float span = 24;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -span / 2 + span * static_cast<float>(j) / n;
            const float z = -span / 2 + span * static_cast<float>(i) / n;
            mesh.point({x, show_beats::valley_height(x, z), z});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Rows are 41 points long, so a + n + 1 is the point one row on. Cell i = 1, j = 0 has
            // the corners 41, 42, 83 and 82.
            const int a = i * (n + 1) + j;
            mesh.quad(a, a + 1, a + n + 2, a + n + 1, surface, {0, 1, 0});
        }
    return mesh.writer.write((dir + "/valley.lwo").c_str());
}

bool ship(const std::string& dir)
{
    builder_s mesh;
    lwob_surface_s hull;
    hull.name = "Hull";
    hull.color[0] = 170, hull.color[1] = 180, hull.color[2] = 200;
    hull.specular = 180, hull.glossiness = 32;
    const int metal = mesh.writer.add_surface(hull);
    lwob_surface_s engine;
    engine.name = "Engine";
    engine.color[0] = 255, engine.color[1] = 110, engine.color[2] = 40;
    engine.luminosity = 256, engine.flags = 0x100;
    const int fire = mesh.writer.add_surface(engine);
    // Nose along +z; a flat body with swept wings and a fin.
    const int nose = mesh.point({0, 0, 1.6f});
    const int top = mesh.point({0, 0.28f, -0.4f}), belly = mesh.point({0, -0.18f, -0.3f});
    const int left = mesh.point({-1.3f, 0, -0.9f}), right = mesh.point({1.3f, 0, -0.9f});
    const int tail_l = mesh.point({-0.35f, 0.05f, -0.9f}), tail_r = mesh.point({0.35f, 0.05f, -0.9f});
    const int fin = mesh.point({0, 0.7f, -1.0f});
    // The outward vectors are rough, since only the sign of their product with the normal counts:
    // y tells the upper skin from the belly, x the left from the right.
    mesh.triangle(nose, left, top, metal, {-0.5f, 1, 0});
    mesh.triangle(nose, top, right, metal, {0.5f, 1, 0});
    mesh.triangle(nose, belly, left, metal, {-0.5f, -1, 0});
    mesh.triangle(nose, right, belly, metal, {0.5f, -1, 0});
    mesh.triangle(top, left, tail_l, metal, {-0.3f, 1, -0.3f});
    mesh.triangle(top, tail_r, right, metal, {0.3f, 1, -0.3f});
    mesh.triangle(belly, tail_l, left, metal, {-0.3f, -1, -0.3f});
    mesh.triangle(belly, right, tail_r, metal, {0.3f, -1, -0.3f});
    mesh.triangle(top, tail_l, fin, metal, {-1, 0, 0});
    mesh.triangle(top, fin, tail_r, metal, {1, 0, 0});
    mesh.triangle(tail_l, tail_r, fin, metal, {0, 0, -1});
    // The one face on the engine surface slopes from the belly back up to the tail, so its front
    // looks mostly down and a little back. The surface's 0x100 flag makes it show from the other
    // side as well.
    mesh.triangle(tail_l, belly, tail_r, fire, {0, 0, -1});
    return mesh.writer.write((dir + "/ship.lwo").c_str());
}

bool ring(const std::string& dir)
{
    builder_s mesh;
    lwob_surface_s frame;
    frame.name = "Frame";
    frame.color[0] = 90, frame.color[1] = 100, frame.color[2] = 130;
    frame.specular = 160, frame.glossiness = 24, frame.flags = 0x4;
    const int metal = mesh.writer.add_surface(frame);
    lwob_surface_s light;
    light.name = "Light";
    light.color[0] = 60, light.color[1] = 230, light.color[2] = 255;
    light.luminosity = 256;
    const int glow = mesh.writer.add_surface(light);
    std::vector<lwob_vec_s> circle;
    for (int i = 0; i < 32; ++i) {
        const float a = 2 * pi * static_cast<float>(i) / 32;
        circle.push_back({3.0f * std::cos(a), 3.0f * std::sin(a), 0});
    }
    // The ring stands in the x-y plane, so the camera flies through it along z.
    std::vector<lwob_vec_s> curve;
    // Swapping y and z lays the circle flat in x-z before tube sees it. There no tangent runs
    // along y, the one direction in which tube's side vector vanishes.
    for (const lwob_vec_s& p : circle)
        curve.push_back({p.x, p.z, p.y});
    builder_s flat;
    // Only the points of flat are used. Its triangles are dropped with it, as swapping y and z
    // back mirrors the shape and reverses their winding.
    tube(flat, curve, 0.25f, 6, 1);
    for (const lwob_vec_s& p : flat.points)
        mesh.point({p.x, p.z, p.y});
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 6; ++j) {
            const int a = i * 6 + j, b = i * 6 + (j + 1) % 6, c = ((i + 1) % 32) * 6 + (j + 1) % 6,
                      d = ((i + 1) % 32) * 6 + j;
            const lwob_vec_s center = normalized(mesh.points[a] + mesh.points[c]) * 3.0f;
            mesh.quad(a, b, c, d, (i % 4 == 0) ? glow : metal, mesh.points[a] - center);
        }
    return mesh.writer.write((dir + "/ring.lwo").c_str());
}

// Pictures. Values in 0..255; a small hash gives repeatable noise.
uint32_t hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float noise(float x, float y, uint32_t seed)
{
    // floor, not a plain cast, keeps the fractions between 0 and 1 for negative coordinates too:
    // -0.25 gives cell -1 and fraction 0.75.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    auto at = [&](int i, int j) {
        // Unsigned arithmetic, so that the products wrap as intended.
        const uint32_t key = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^ seed;
        return static_cast<float>(hash(key) & 0xffff) / 65535.0f;
    };
    // The smoothed weights have slope 0 at both ends, so neighbouring cells meet without a crease;
    // a fraction of 0.25 becomes 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(xi, yi) + sx * (at(xi + 1, yi) - at(xi, yi));
    const float bottom = at(xi, yi + 1) + sx * (at(xi + 1, yi + 1) - at(xi, yi + 1));
    return top + sy * (bottom - top);
}

// Four octaves of value noise.
float fractal(float x, float y, uint32_t seed)
{
    // The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so the sum stays below 1. Each
    // octave doubles the frequency and has a seed of its own.
    float sum = 0, amplitude = 0.5f;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * noise(x, y, seed + static_cast<uint32_t>(octave));
        x *= 2, y *= 2, amplitude *= 0.5f;
    }
    return sum;
}

// Clamped before the cast, as converting a float outside the byte's range is undefined. Fractions
// are dropped: 254.9 becomes 254.
uint8_t byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

bool sky(const std::string& dir)
{
    const int w = 256, h = 256;
    std::vector<uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = static_cast<float>(y) / h;
            const float cloud = fractal(x / 48.0f, y / 24.0f, 7);
            uint8_t* p = &rgb[(y * w + x) * 3];
            p[0] = byte(10 + 70 * t * t + 60 * cloud * t);
            p[1] = byte(12 + 30 * t + 30 * cloud * t);
            p[2] = byte(40 + 60 * t + 50 * cloud);
            // Hashing the pixel's number puts the stars in the same places on every run. About one
            // pixel in 170 qualifies, in the top 192 rows only, and the hash's top byte sets a
            // brightness from 120 to 247.5.
            const uint32_t star = hash(static_cast<uint32_t>(y * w + x) ^ 0x5eed);
            if (star % 170 == 0 && t < 0.75f) {
                const float shine = 120.0f + static_cast<float>(star >> 24) / 2;
                p[0] = byte(p[0] + shine), p[1] = byte(p[1] + shine), p[2] = byte(p[2] + shine);
            }
        }
    return write_png((dir + "/sky.png").c_str(), w, h, 3, rgb);
}

bool marble(const std::string& dir)
{
    const int w = 128, h = 128;
    std::vector<uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = 2 * pi * static_cast<float>(x) / w;
            // x enters only through 3 * u and sin(u), so the left and right edges match when the
            // picture is wrapped round the knot. Down the picture the phase runs through two whole
            // turns, so top and bottom match as well.
            const float vein = 0.5f + 0.5f * std::sin(3 * u + 6 * static_cast<float>(y) / h * 2 * pi / 3 +
                                                      4 * std::sin(u) * std::cos(2 * pi * y / h));
            uint8_t* p = &rgb[(y * w + x) * 3];
            const float v = 150 + 105 * std::pow(vein, 3.0f);
            p[0] = byte(v), p[1] = byte(v * 0.85f), p[2] = byte(v * 0.6f);
        }
    return write_png((dir + "/marble.png").c_str(), w, h, 3, rgb);
}

bool rock(const std::string& dir)
{
    const int w = 128, h = 128;
    std::vector<uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A grid of lines over mottled ground, the look of a wireframe landscape.
            const float mottle = fractal(x / 16.0f, y / 16.0f, 3);
            const bool line = (x % 32) < 2 || (y % 32) < 2;
            uint8_t* p = &rgb[(y * w + x) * 3];
            p[0] = byte(line ? 255 : 60 + 90 * mottle);
            p[1] = byte(line ? 160 : 90 + 110 * mottle);
            p[2] = byte(line ? 60 : 50 + 60 * mottle);
        }
    return write_png((dir + "/rock.png").c_str(), w, h, 3, rgb);
}

// Light on black, for additive sprites and particles.
bool glow(const std::string& dir)
{
    const int w = 64, h = 64;
    std::vector<uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x - 31.5f) / 32, dy = (y - 31.5f) / 32;
            const float a = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
            const float core = a * a;
            uint8_t* p = &rgb[(y * w + x) * 3];
            // Higher powers fade sooner, so the spot goes from white to reddish: at a = 0.5 the
            // bytes are 63, 38 and 15.
            p[0] = byte(255 * core), p[1] = byte(230 * core * a + 40 * core), p[2] = byte(255 * core * core);
        }
    return write_png((dir + "/glow.png").c_str(), w, h, 3, rgb);
}

bool pedestal(const std::string& dir)
{
    studio_writer_c studio;
    studio.add_material("Stone", {0.55f, 0.5f, 0.62f}, {0.9f, 0.9f, 0.9f}, 40, 60);
    // A stepped plinth, z up as the format has it.
    std::vector<studio_vec_s> points;
    std::vector<studio_face_s> faces;
    auto block = [&](float half, float z0, float z1) {
        // The indices in quads are local to one block, so base moves them past the points of
        // earlier blocks. x changes fastest, then y, then z: corner 5 is +x, -y, top.
        const uint16_t base = static_cast<uint16_t>(points.size());
        for (float z : {z0, z1})
            for (float y : {-half, half})
                for (float x : {-half, half})
                    points.push_back({x, y, z});
        // Faces wound counter-clockwise seen from outside in the file's right-handed space.
        const uint16_t quads[5][4] = {{4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
        // Each quad is split from its first corner into two triangles, which keeps the winding.
        // The list has no underside, so a block is 8 points and 10 faces.
        for (const auto& q : quads) {
            faces.push_back({static_cast<uint16_t>(base + q[0]), static_cast<uint16_t>(base + q[1]),
                             static_cast<uint16_t>(base + q[2])});
            faces.push_back({static_cast<uint16_t>(base + q[0]), static_cast<uint16_t>(base + q[2]),
                             static_cast<uint16_t>(base + q[3])});
        }
    };
    block(1.6f, -2.6f, -2.2f);
    block(1.2f, -2.2f, -1.9f);
    block(0.8f, -1.9f, -1.7f);
    studio.add_mesh("Pedestal", points, faces, "Stone");
    studio.add_light("Lamp", {2.5f, -3.0f, 3.5f}, {1.0f, 0.75f, 0.45f});
    return studio.write((dir + "/pedestal.3ds").c_str());
}

// Sounds: 16-bit mono at 22,050 Hz.
bool write_wav(const std::string& file_name, const std::vector<float>& samples)
{
    constexpr uint32_t rate = 22050;
    std::FILE* f = std::fopen(file_name.c_str(), "wb");
    if (!f)
        return false;
    auto le = [f](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            std::fputc(static_cast<int>((value >> (8 * i)) & 0xff), f);
    };
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::fputs("RIFF", f);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36. One second of sound has 44,100 data bytes, so 44,136 is written.
    le(36 + data_bytes, 4);
    std::fputs("WAVEfmt ", f);
    le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate * 2, 4), le(2, 2), le(16, 2);
    std::fputs("data", f);
    le(data_bytes, 4);
    // Clamping first keeps the value within 16 bits; the casts then carry the sign over as two's
    // complement: -1 becomes -32767, written as the bytes 01 80.
    for (float v : samples)
        le(static_cast<uint32_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))), 2);
    return std::fclose(f) == 0;
}

// An engine's hum that loops without a click: whole periods of every partial in one second.
bool hum(const std::string& dir)
{
    // Exactly one second. Whole-number frequencies, the 6 Hz wobble included, let the end run on
    // into the start; 55.5 Hz would stop half way through a period and click.
    std::vector<float> samples(22050);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / 22050;
        samples[i] = 0.35f * std::sin(2 * pi * 55 * t) +
                     0.2f * std::sin(2 * pi * 110 * t + 0.3f * std::sin(2 * pi * 6 * t)) +
                     0.1f * std::sin(2 * pi * 165 * t);
    }
    return write_wav(dir + "/hum.wav", samples);
}

// A bright chime that dies away, for the crystal.
bool chime(const std::string& dir)
{
    // After two seconds the envelope has fallen to about 0.0034, so the end is not heard as a cut.
    // The three partials add up to at most 1.8, and half of that is 0.9, so write_wav never clips
    // them.
    std::vector<float> samples(22050 * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        const float t = static_cast<float>(i) / 22050;
        samples[i] = 0.5f * std::exp(-2.5f * t) *
                     (std::sin(2 * pi * 1318.5f * t) + 0.5f * std::sin(2 * pi * 1975.5f * t) +
                      0.3f * std::sin(2 * pi * 2637 * t));
    }
    return write_wav(dir + "/chime.wav", samples);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: show-assets OUTPUT_DIR\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    // The first maker to return false ends the run, with the files made before it left in place.
    // The directory must exist already, as knot cannot open its file otherwise.
    for (bool (*make)(const std::string&) :
         {knot, crystal, valley, ship, ring, sky, marble, rock, glow, pedestal, hum, chime})
        if (!make(dir)) {
            std::perror(dir.c_str());
            return 1;
        }
    return 0;
}
