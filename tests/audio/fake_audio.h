// A sound device that plays nothing and remembers everything: what the audio system asked of it, in
// the device's own units, and answers the tests choose (refusals, lost memory). With a decoder that
// counts instead of decoding, for the ring's arithmetic.
#pragma once

#include "audio/audio_platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class fake_buffer_c;
class fake_event_c;

struct fake_state_s {
    // Refusals.
    bool refuse_open = false;
    bool refuse_cooperative = false;
    bool refuse_primary = false;
    bool refuse_format = false;
    bool refuse_listener = false;
    bool refuse_create = false;
    bool refuse_duplicate = false;
    bool refuse_settings = false;  // volume, pan and frequency of every buffer
    bool refuse_3d = false;
    bool refuse_notify = false;
    bool refuse_event = false;
    bool refuse_positions = false;
    // Lost memory: how many locks and plays answer lost, and how many restores answer lost before
    // one answers ok (or failed, with restore_fails).
    int lost_locks = 0;
    int lost_plays = 0;
    int lost_restores = 0;
    bool restore_fails = false;

    // What was asked.
    uint32_t primary_flags = 0;
    wave_format_s primary_format;
    bool has_listener = false;
    std::vector<int32_t> master_volumes;
    vec3_c listener_position, listener_velocity, listener_front, listener_top;
    int commits = 0;
    int created = 0;
    int duplicated = 0;
    int restores = 0;
    std::vector<fake_buffer_c*> buffers;  // alive, in creation order
    std::vector<std::string> log;         // one line per buffer call: "<id> <what> <value>"
};

class fake_buffer_c : public sound_buffer_i {
public:
    fake_buffer_c(std::shared_ptr<fake_state_s> state, int id, const buffer_description_s& description,
                  const wave_format_s& format, std::shared_ptr<std::vector<unsigned char>> memory);
    ~fake_buffer_c() override;

    sound_result_e lock(uint32_t offset, uint32_t count, sound_lock_s* region) override;
    bool unlock(const sound_lock_s& region, uint32_t written) override;
    sound_result_e restore() override;
    sound_result_e play(bool looping) override;
    bool stop() override;
    bool set_position(uint32_t offset) override;
    bool set_volume(int32_t hundredths_db) override;
    bool set_pan(int32_t hundredths_db) override;
    bool set_frequency(uint32_t hz) override;
    std::unique_ptr<sound_buffer_3d_i> buffer_3d() override;
    std::unique_ptr<sound_notify_i> notify() override;

    const int id;
    const buffer_description_s description;
    const wave_format_s format;
    std::shared_ptr<std::vector<unsigned char>> memory;  // shared with duplicates
    bool playing = false;
    bool looping = false;
    std::vector<sound_notify_i::position_s> positions;

private:
    void note(const std::string& what, int64_t value) const;
    std::shared_ptr<fake_state_s> state;
};

class fake_event_c : public sound_event_i {
public:
    bool test() override;
    bool raised = false;
};

// A decoder whose samples count up: byte i of the music is (i / 2) & 0xff in its low half and
// (i / 2) >> 8 & 0xff in its high half, so the test can tell which bytes landed where.
class counting_decoder_c : public mp3_decoder_i {
public:
    counting_decoder_c(size_t total, bool stereo, uint32_t rate) : total_bytes(total), is_stereo(stereo), hz(rate) {}
    // Any non-empty file opens; the size it was given is kept.
    bool open(const unsigned char*, size_t size) override
    {
        opened_size = size;
        return size > 0;
    }
    bool stereo() const override { return is_stereo; }
    uint32_t rate() const override { return hz; }
    size_t read(void* destination, size_t count) override;
    static unsigned char byte_at(size_t index);

    size_t given = 0;
    size_t opened_size = 0;

private:
    size_t total_bytes;
    bool is_stereo;
    uint32_t hz;
};

class fake_audio_platform_c : public audio_platform_i {
public:
    fake_audio_platform_c();
    ~fake_audio_platform_c() override;

    std::unique_ptr<sound_device_i> open_device() override;
    std::unique_ptr<mp3_decoder_i> create_mp3_decoder() override;

    std::shared_ptr<fake_state_s> state = std::make_shared<fake_state_s>();
    // The music the next decoder gives: `music_bytes` counting bytes.
    size_t music_bytes = 0;
    bool music_stereo = true;
    uint32_t music_rate = 44100;
    counting_decoder_c* last_decoder = nullptr;

private:
    audio_platform_i* previous;
};
