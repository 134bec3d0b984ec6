// A texture as the things that draw with one hold it (materials, sprites, processes): an owned handle
// that shares a texture with every other handle on it.
#pragma once

#include <memory>

class map_c {
public:
    map_c() = default;
    map_c(const map_c&) = delete;
    map_c& operator=(const map_c&) = delete;

    // A new handle of the same kind on the same texture.
    virtual std::unique_ptr<map_c> clone() const = 0;
    virtual ~map_c() = default;
    // Makes the texture current for drawing.
    virtual void bind() const = 0;
    virtual bool has_alpha() const = 0;
};
