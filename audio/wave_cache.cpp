#include "audio/wave_cache.h"

#include "demo/error.h"

#include <strings.h>

wave_cache_c::wave_cache_c(bool keep) : keep_in_memory(keep) {}

wave_cache_c::~wave_cache_c()
{
    for (const auto& entry : entries)
        if (entry->uses > 0)
            warning("AUDIO", entry->name.c_str(), "Couldn't free cache - wave in use!");
    while (!entries.empty())
        entries.pop_back();
}

wave_c& wave_cache_c::get(const char* name)
{
    for (const auto& entry : entries)
        if (strcasecmp(entry->name.c_str(), name) == 0) {
            ++entry->uses;
            return *entry->wave;
        }
    const error_c context("AUDIO", name, error_oom_context);
    auto entry = std::make_unique<entry_s>();
    entry->name = name;
    if (keep_in_memory)
        entry->wave = std::make_unique<wave_in_memory_c>(name);
    else
        entry->wave = std::make_unique<wave_on_disk_c>(name);
    entry->uses = 1;
    entries.push_back(std::move(entry));
    return *entries.back()->wave;
}

void wave_cache_c::release(const wave_c& wave)
{
    for (const auto& entry : entries)
        if (entry->wave.get() == &wave) {
            --entry->uses;
            return;
        }
    warning("AUDIO", "Wave cache failure!");
}

size_t wave_cache_c::wave_memory_used() const
{
    size_t bytes = 0;
    for (const auto& entry : entries)
        bytes += entry->wave->memory_used();
    return bytes;
}

void wave_cache_c::dump_cache(std::ostream& out) const
{
    out << "Wave Cache: " << wave_memory_used() / 1024 << " kB, " << entries.size() << " sample(s)\n";
    for (const auto& entry : entries) {
        const wave_format_s& format = entry->wave->format();
        out << '"' << entry->name << "\", " << format.channels << '/' << format.samples_per_second << '/'
            << format.bits_per_sample << ", " << entry->wave->memory_used() / 1024 << " kB, " << entry->uses
            << " hit(s)\n";
    }
}

wave_ref::wave_ref(wave_cache_c& cache_, const char* name) : cache(cache_), wave(cache_.get(name)) {}

wave_ref::~wave_ref() { cache.release(wave); }
