// What the sound suites that listen to the mix share: OpenAL Soft's loopback mixer installed as the
// audio platform, a scratch working directory for the files it plays, and the mix as rendered.
#pragma once

#include "platform/installed_loopback.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

// A mix as rendered: interleaved left and right.
struct mix_s {
    std::vector<int16_t> samples;

    double power(unsigned channel, size_t first = 0) const
    {
        double sum = 0;
        for (size_t i = first * 2 + channel; i < samples.size(); i += 2)
            sum += static_cast<double>(samples[i]) * samples[i];
        return sum;
    }
    double level_db(unsigned channel) const { return 10.0 * std::log10(power(channel) + 1e-9); }
    size_t frames() const { return samples.size() / 2; }
};

class loopback_fixture : public ::testing::Test {
protected:
    // Renders `frames` more frames onto the end of `mix`; false when the mixer refuses.
    bool render_onto(mix_s& mix, uint32_t frames)
    {
        const size_t at = mix.samples.size();
        mix.samples.resize(at + static_cast<size_t>(frames) * 2);
        return loopback.render(mix.samples.data() + at, frames);
    }
    // The next `frames` frames of the mix.
    mix_s render(uint32_t frames)
    {
        mix_s mix;
        EXPECT_TRUE(render_onto(mix, frames));
        return mix;
    }

    scratch_dir_c scratch;
    working_dir_c inside{scratch.path()};
    installed_loopback_c loopback;
};
