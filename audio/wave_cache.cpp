/*
 * Shares one wave between all users of the same name and counts the uses. get() finds or loads the
 * wave and adds a use, release() takes one off, and wave_ref pairs the two calls through its
 * constructor and destructor. A wave whose count drops to zero stays in the list until the cache
 * is destroyed, so asking for it again does not construct it anew.
 */
#include "audio/wave_cache.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "demo/demo_object.h"

wave_cache_c::wave_cache_c(bool keep) : keep_in_memory(keep) {}

// Waves in use are destroyed as well, after the warning, so every wave_ref must be gone before the
// cache.
wave_cache_c::~wave_cache_c()
{
    for (const entry_c& entry : entries)
        if (entry.uses > 0)
            warning(module_audio, entry.name.c_str(), "Couldn't free cache - wave in use!");
    entries.destroy_all();
}

wave_c& wave_cache_c::get(const char* name)
{
    entry_c* entry = entries.find(name);
    if (!entry) {
        const error_c context(module_audio, name, error_oom_context);
        std::unique_ptr<wave_c> wave;
        if (keep_in_memory)
            wave = std::make_unique<wave_in_memory_c>(name);
        else
            wave = std::make_unique<wave_on_disk_c>(name);
        // The wave is complete before its entry is made, so the list does not gain an entry for a
        // wave that failed to load.
        entry = new entry_c(name, std::move(wave));
        entries.append(entry);
    }
    ++entry->uses;
    return *entry->wave;
}

void wave_cache_c::release(const wave_c& wave)
{
    // Searches by address, as the caller holds only the reference that get() returned.
    for (entry_c& entry : entries)
        if (entry.wave.get() == &wave) {
            --entry.uses;
            return;
        }
    warning(module_audio, "Wave cache failure!");
}

size_t wave_cache_c::wave_memory_used() const
{
    size_t bytes = 0;
    // Waves of the on-disk kind add 0 here.
    for (const entry_c& entry : entries)
        bytes += entry.wave->memory_used();
    return bytes;
}

void wave_cache_c::dump_cache(std::ostream& out) const
{
    out << "Wave Cache: " << kilobytes(wave_memory_used()) << " kB, " << entries.count() << " sample(s)\n";
    for (const entry_c& entry : entries) {
        const wave_format_s& format = entry.wave->format();
        // The number printed as hits is the current use count, which falls with each release.
        out << '"' << entry.name.c_str() << "\", " << format.channels << '/' << format.samples_per_second << '/'
            << format.bits_per_sample << ", " << kilobytes(entry.wave->memory_used()) << " kB, " << entry.uses
            << " hit(s)\n";
    }
}

wave_ref::wave_ref(wave_cache_c& cache_, const char* name) : cache(cache_), wave(cache_.get(name)) {}

wave_ref::~wave_ref() { cache.release(wave); }
