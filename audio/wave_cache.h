// The waves of an audio system, one per file name (letter case ignored), shared by the sources that
// play them and counted by use. A wave stays loaded once asked for, until the cache goes.
#pragma once

#include "audio/wave.h"
#include "core/dl_list.h"

#include <cstdint>
#include <memory>
#include <ostream>

class wave_cache_c {
public:
    // `keep_in_memory` chooses the kind of every wave the cache makes: bytes kept, or read again.
    explicit wave_cache_c(bool keep_in_memory);
    // Warns once for every wave still in use, then destroys the waves, the last made first.
    virtual ~wave_cache_c();
    wave_cache_c(const wave_cache_c&) = delete;
    wave_cache_c& operator=(const wave_cache_c&) = delete;

    // The wave of the file `name`, loaded on first request; takes one use.
    wave_c& get(const char* name);
    // Gives back one use of `wave`; a wave the cache does not hold is only a warning.
    void release(const wave_c& wave);

    // "Wave Cache: ", the memory held and the count, then one line per wave.
    void dump_cache(std::ostream& out) const;
    size_t wave_memory_used() const;

private:
    // One file's wave, under the name it was first asked by.
    class entry_c : public virtual_dl_item_c<entry_c> {
    public:
        entry_c(const char* name, std::unique_ptr<wave_c> wave_) : virtual_dl_item_c(name), wave(std::move(wave_)) {}
        const std::unique_ptr<wave_c> wave;
        int32_t uses = 0;
    };

    dl_list_c<entry_c> entries;  // in creation order
    const bool keep_in_memory;
};

// One use of a cached wave, given back when the reference goes.
class wave_ref {
public:
    wave_ref(wave_cache_c& cache, const char* name);
    ~wave_ref();
    wave_ref(const wave_ref&) = delete;
    wave_ref& operator=(const wave_ref&) = delete;

    wave_c& operator*() const { return wave; }
    wave_c* operator->() const { return &wave; }

private:
    wave_cache_c& cache;
    wave_c& wave;
};
