// A texture object of the renderer, and the texture cache's entry that owns one under its request key.
#pragma once

#include "core/dl_list.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A box of texels, edges included; empty when `right < left`.
struct texel_box_s {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;
    int32_t bottom = -1;
    bool empty() const { return right < left || bottom < top; }
};

class texture_c {
public:
    texture_c() = default;
    texture_c(const texture_c&) = delete;
    texture_c& operator=(const texture_c&) = delete;
    // Gives the texture back to the graphics library.
    virtual ~texture_c() = default;
    // Makes it the current 2D texture.
    virtual void bind() const = 0;
    virtual bool has_alpha() const = 0;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // Bits per texel, for accounting: 0, 16, 24 or 32.
    virtual int32_t bits() const = 0;
    virtual size_t memory_size() const = 0;

    // Whether `lit` is known: the smallest box of the base level holding every texel whose colour is
    // not black. Additive drawing adds nothing where the picture is black.
    bool lit_known = false;
    texel_box_s lit;
};

// The entry's name is its request key, matched letter for letter.
class texture_entry_c : public virtual_dl_item_c<texture_entry_c> {
public:
    texture_entry_c(const char* key, std::unique_ptr<texture_c> owned)
        : virtual_dl_item_c(key), texture(std::move(owned))
    {
    }

    const std::unique_ptr<texture_c> texture;
    int32_t references = 1;  // the dump calls them hits
};
