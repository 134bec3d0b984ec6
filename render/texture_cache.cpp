// The renderer's texture cache: entries found by request key, counted references, and the makers that
// prepare a picture for upload on the first request of a key.
#include "render/texture_cache.h"
#include "core/module_tags.h"

#include "core/error.h"
#include "fshell/fsfile.h"
#include "fshell/illaccess.h"
#include "render/image/flare_image.h"
#include "render/image/image.h"
#include "render/renderer.h"
#include "render/static_map.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>

texture_key_c::texture_key_c(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text, capacity, format, args) < 0)
        text[0] = '\0';
    va_end(args);
}

namespace {

const char* text_or_empty(const char* text) { return text ? text : ""; }

// A file as the source tells it from others: its folder and name, in the letter case that matters
// there. Loaders name pictures relative to their own files, so the name as written says neither.
std::string file_identity(const char* file_name)
{
    return current_access()->identity(resolved_name(text_or_empty(file_name)).c_str());
}

int flag(bool on) { return on ? 1 : 0; }

// A request for mipmaps or filtering counts only where the configuration allows it.
bool allowed(bool wanted, uint32_t flags, render_config_c::flags_e option) { return wanted && (flags & option) != 0; }

double as_double(float value) { return static_cast<double>(value); }

// Every flare picture's key starts so.
constexpr char flare_key_prefix[] = "FlareDef=";
// The flare pictures the cache holds at once, in bytes of pixels: a scene of thousands of lights
// with flares of distinct definitions ends in a report instead of taking gigabytes.
constexpr size_t flare_picture_budget = size_t(96) << 20;

size_t picture_bytes(int32_t width, int32_t height, int32_t bits)
{
    return size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * size_t(std::max(bits, 0) / 8);
}

// A new map on a texture whose reference the cache has just counted for it.
std::unique_ptr<static_map_c> map_on(renderer_c* cache, const texture_key_c& key, texture_c* texture)
{
    const error_c context(module_z3n, key.c_str(), error_oom_context);
    return std::make_unique<static_map_c>(cache, texture);
}

// No side longer than the largest texture: each longer side is resampled down to it.
void fit_to(image_c& image, int32_t limit)
{
    if (image.width > limit || image.height > limit)
        image.resize(std::min(image.width, limit), std::min(image.height, limit), image_c::keep_modulo, -0.5f);
}

// Red, green, blue (and alpha when the picture had it), in bytes the graphics library takes as they are.
void prepare_for_upload(image_c& image, int32_t limit)
{
    if (image.depth == 32)
        image.convert(-32);
    else if (image.depth != -32 && image.depth != -24)
        image.convert(-24);
    fit_to(image, limit);
}

// The grey levels of `alpha` (same size) become the alpha bytes of `color`.
void merge_alpha(image_c& color, const image_c& alpha, bool invert)
{
    for (int32_t y = 0; y < color.height; ++y) {
        unsigned char* pixel = color.row(y);
        const unsigned char* grey = alpha.row(y);
        for (int32_t x = 0; x < color.width; ++x, pixel += 4, ++grey)
            pixel[3] = invert ? static_cast<unsigned char>(255 - *grey) : *grey;
    }
}

// Grey 255 × r^glossiness with r falling from 1 in the centre to 0 at the middle of each edge.
void draw_specular_spot(image_c& image, float glossiness)
{
    const int32_t half = image.width / 2;
    const float k = 2.0f / static_cast<float>(image.width);
    for (int32_t i = -half; i < half; ++i) {
        unsigned char* pixel = image.row(i + half);
        for (int32_t j = -half; j < half; ++j, pixel += 3) {
            const float r = 1.0f - k * std::sqrt(static_cast<float>(i * i + j * j));
            const float level = r > 0.0f ? 255.0f * std::pow(r, glossiness) : 0.0f;
            // A negative glossiness would lift the level past white; it stays white.
            const unsigned char grey = level >= 255.0f ? 255 : level > 0.0f ? static_cast<unsigned char>(level) : 0;
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
}

// The one path of every maker: the texture of `key` from the cache, or, on a miss, the picture `make`
// returns (in the scratch image it is given, or one of its own) uploaded under the key. The map holds
// the reference the request counted.
template <typename Make>
std::unique_ptr<static_map_c> find_or_make(renderer_c& cache, const texture_key_c& key, bool mipmap, bool filter,
                                           bool high_quality, Make&& make)
{
    texture_c* texture = cache.cache_find(key.c_str());
    if (!texture) {
        image_c scratch;
        const image_c& image = make(scratch);
        texture = cache.cache_insert(key.c_str(), image, mipmap, filter, high_quality);
    }
    return map_on(&cache, key, texture);
}

}  // namespace

texture_c* renderer_c::cache_insert(const char* key, const image_c& image, bool mipmap, bool filter, bool high_quality)
{
    std::unique_ptr<texture_c> texture =
        create_texture(key, image, allowed(mipmap, flags, mipmapping), allowed(filter, flags, filtering), high_quality);
    texture_c* const made = texture.get();
    const error_c context(module_z3n, key, error_oom_context);
    texture_entry_c* const entry = new texture_entry_c(key, std::move(texture));
    textures.append(entry);
    texture_index.add(entry);
    return made;
}

texture_c* renderer_c::cache_find(const char* key)
{
    texture_entry_c* const entry = texture_index.find(key);
    if (!entry)
        return nullptr;
    ++entry->references;
    return entry->texture.get();
}

void renderer_c::add_reference(const texture_c* texture)
{
    texture_entry_c* const entry = texture_index.find(texture);
    if (!entry)
        fatal(module_z3n, "Texture cache failure!");
    ++entry->references;
}

void renderer_c::release(const texture_c* texture)
{
    texture_entry_c* const entry = texture_index.find(texture);
    if (!entry) {
        warning(module_z3n, "Texture cache failure!");
        return;
    }
    --entry->references;
}

void renderer_c::purge_if_unreferenced(texture_entry_c* entry)
{
    if (entry->references > 0)
        return;
    textures.unlink(entry);
    texture_index.remove(entry, textures);
    delete entry;
}

void renderer_c::purge_unreferenced()
{
    for (texture_entry_c* entry = textures.first(); entry;) {
        texture_entry_c* const next = entry->next();
        purge_if_unreferenced(entry);
        entry = next;
    }
}

void renderer_c::purge_unreferenced(const texture_c* texture)
{
    if (texture_entry_c* const entry = texture_index.find(texture))
        purge_if_unreferenced(entry);
}

void renderer_c::free_cache()
{
    for (const texture_entry_c* entry = textures.first(); entry; entry = entry->next())
        if (entry->references > 0)
            warning(module_z3n, entry->name.c_str(), "Cannot free cache - texture in use!");
    texture_index.clear();
    textures.destroy_all();
}

size_t renderer_c::flare_bytes() const
{
    size_t bytes = 0;
    for (const texture_entry_c* entry = textures.first(); entry; entry = entry->next())
        if (std::strncmp(entry->name.c_str(), flare_key_prefix, sizeof flare_key_prefix - 1) == 0) {
            // The key ends with the side of the picture drawn for it, whatever the upload made of it.
            const char* side = std::strrchr(entry->name.c_str(), '=');
            const int32_t pixels = side ? std::atoi(side + 1) : 0;
            bytes += picture_bytes(pixels, pixels, 24);
        }
    return bytes;
}

size_t renderer_c::cache_memory() const
{
    size_t bytes = 0;
    for (const texture_entry_c* entry = textures.first(); entry; entry = entry->next())
        bytes += entry->texture->memory_size();
    return bytes;
}

void renderer_c::print_cache(std::ostream& out) const
{
    out << "Texture Cache: " << cache_memory() / 1024 << " kb, " << cache_count() << " map(s)\n";
    for (const texture_entry_c* entry = textures.first(); entry; entry = entry->next()) {
        const texture_c& texture = *entry->texture;
        out << entry->name.c_str() << ", " << texture.width() << "x" << texture.height() << "x" << texture.bits()
            << ", " << texture.memory_size() / 1024 << " kb, " << entry->references << " hit(s)\n";
    }
}

std::unique_ptr<static_map_c> renderer_c::texture_from_image(const char* name, image_c& image, bool mipmap, bool filter,
                                                             bool high_quality)
{
    const texture_key_c key("Name=\"%s\" Mip=%d Filt=%d HQ=%d", text_or_empty(name),
                            flag(allowed(mipmap, flags, mipmapping)), flag(allowed(filter, flags, filtering)),
                            flag(high_quality));
    return find_or_make(*this, key, mipmap, filter, high_quality, [&](image_c&) -> const image_c& {
        prepare_for_upload(image, max_texture_size());
        return image;
    });
}

std::unique_ptr<static_map_c> renderer_c::texture_from_file(const char* file_name, bool mipmap, bool filter,
                                                            bool high_quality)
{
    const texture_key_c key("Image=\"%s\" Mip=%d Filt=%d HQ=%d", file_identity(file_name).c_str(),
                            flag(allowed(mipmap, flags, mipmapping)), flag(allowed(filter, flags, filtering)),
                            flag(high_quality));
    return find_or_make(*this, key, mipmap, filter, high_quality, [&](image_c& image) -> const image_c& {
        image = image_c::read(file_name, -24);
        prepare_for_upload(image, max_texture_size());
        return image;
    });
}

std::unique_ptr<static_map_c> renderer_c::texture_from_files(const char* color_file_name, const char* alpha_file_name,
                                                             bool invert_alpha, bool mipmap, bool filter,
                                                             bool high_quality)
{
    const texture_key_c key("Image=\"%s\" Alpha=\"%s\" Invert=%d Mip=%d Filt=%d HQ=%d",
                            file_identity(color_file_name).c_str(), file_identity(alpha_file_name).c_str(),
                            flag(invert_alpha), flag(allowed(mipmap, flags, mipmapping)),
                            flag(allowed(filter, flags, filtering)), flag(high_quality));
    return find_or_make(*this, key, mipmap, filter, high_quality, [&](image_c& color) -> const image_c& {
        color = image_c::read(color_file_name, -32);
        image_c alpha = image_c::read(alpha_file_name, 8);
        fit_to(color, max_texture_size());
        fit_to(alpha, max_texture_size());
        if (color.width != alpha.width || color.height != alpha.height)
            fatal(module_z3n, alpha_file_name, "Inconsistent alpha texture size!");
        merge_alpha(color, alpha, invert_alpha);
        return color;
    });
}

std::unique_ptr<static_map_c> renderer_c::specular_texture(float glossiness)
{
    const texture_key_c key("Glossiness=%g", as_double(glossiness));
    return find_or_make(*this, key, true, true, true, [&](image_c& image) -> const image_c& {
        const int32_t size = std::min(specular_map_size, max_texture_size());
        image = image_c(size, size, -24, 0, key.c_str());
        draw_specular_spot(image, glossiness);
        return image;
    });
}

std::unique_ptr<static_map_c> renderer_c::flare_texture(const flare_def_s& definition, int32_t size,
                                                        const char* requested_by)
{
    const flare_def_s& d = definition;
    const float degrees = d.rotation_angle * 180.0f * (1.0f / std::numbers::pi_v<float>);
    const texture_key_c key("FlareDef={0x%06X %g 0x%06X %g %g 0x%06X %g %g %g %d %g %g %g %d %g %g %g %d %g %g %g} "
                            "Size=%d",
                            d.color, as_double(d.size), d.glow_color, as_double(d.glow_size), as_double(d.glow_power),
                            d.ring_color, as_double(d.ring_size), as_double(d.ring_thickness), as_double(degrees),
                            static_cast<int>(d.primary_count), as_double(d.primary_size),
                            as_double(d.primary_thickness), as_double(d.primary_intensity),
                            static_cast<int>(d.secondary_count), as_double(d.secondary_size),
                            as_double(d.secondary_thickness), as_double(d.secondary_intensity),
                            static_cast<int>(d.streak_count), as_double(d.streak_size), as_double(d.streak_thickness),
                            as_double(d.streak_intensity), static_cast<int>(std::min(size, max_texture_size())));
    const int32_t side = std::min(size, max_texture_size());
    return find_or_make(*this, key, true, true, true, [&](image_c& image) -> const image_c& {
        if (side > 0 && flare_bytes() + picture_bytes(side, side, 24) > flare_picture_budget)
            fatal(module_z3n, requested_by, "Too many different lens flares!");
        image = image_c(side, side, -24, 0, key.c_str());
        draw_flare(image, definition);
        return image;
    });
}
