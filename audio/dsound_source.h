// A static sample: the whole wave in one device buffer, shared with other sources of the same sample
// through the system's buffer cache.
#pragma once

#include "audio/dsound_buffer.h"
#include "audio/wave_cache.h"

class dsound_source_c : public dsound_buffer_c {
public:
    // Takes the wave `name` from the system's wave cache and makes its buffer, stopped and filled.
    dsound_source_c(dsound_system_c& system, const char* name, uint8_t flags);
    ~dsound_source_c() override;

    int32_t channels() const override { return wave->format().channels; }
    int32_t frequency() const override { return static_cast<int32_t>(wave->format().samples_per_second); }
    int32_t bits() const override { return wave->format().bits_per_sample; }
    void dump(std::ostream& out) const override;

protected:
    uint32_t read_data(void* destination, uint32_t count) override;

private:
    wave_ref wave;
};
