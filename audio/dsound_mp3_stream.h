// The music: an MP3 file held in memory, decoded to 16-bit samples into the ring as it plays.
#pragma once

#include "audio/dsound_stream.h"
#include "audio/mp3_decoder.h"
#include "fshell/fsfile.h"

#include <memory>
#include <string>

class dsound_mp3_stream_c : public dsound_stream_c {
public:
    // Loads the file, opens the decoder (failure is fatal) and fills the ring, stopped.
    dsound_mp3_stream_c(dsound_system_c& system, const char* name, float buffer_length, int32_t blocks, uint8_t flags);
    ~dsound_mp3_stream_c() override;

    void dump(std::ostream& out) const override;
    size_t memory_used() const override;

protected:
    uint32_t read_data(void* destination, uint32_t count) override;

private:
    std::string name;
    ifsfile_c file;
    std::unique_ptr<mp3_decoder_i> decoder;
};
