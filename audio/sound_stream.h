// A source that plays data arriving while it plays: a ring refilled once per frame.
#pragma once

#include "audio/sound_source.h"

#include <cstddef>

class sound_stream_c : public virtual sound_source_c {
public:
    // Refills what has been played since the last call; false once the stream has finished, or when
    // it is not playing.
    virtual bool update() = 0;
    // Bytes the stream holds in memory (its file and its ring), for diagnostics.
    virtual size_t memory_used() const { return 0; }
};
