// A source that plays data arriving while it plays: a ring refilled once per frame.
#pragma once

#include "audio/sound_source.h"

class sound_stream_c : public virtual sound_source_c {
public:
    // Refills what has been played since the last call; false once the stream has finished, or when
    // it is not playing.
    virtual bool update() = 0;
};
