// The random generator: its draws, and that a saved state or a restart repeats them.
#include "math/random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> draws(random_c& generator, int count)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(generator.next());
    return out;
}

}  // namespace

TEST(random, draws_are_the_low_bits_of_the_product_of_two_sequences)
{
    random_c generator({134775813u, 22695477u, 22695477u, 134775813u}, {0u, 0u});
    uint32_t a = 0, b = 0;
    for (int i = 0; i < 1000; ++i) {
        a = a * 134775813u + 22695477u;
        b = b * 22695477u + 134775813u;
        ASSERT_EQ(generator.next(), (a * b) & 0xffffu) << i;
    }
    // The streak generator is the first sequence alone, taken modulo 65536.
    random_c& streaks = random_generator(random_use_e::flare_streaks);
    streaks.restart();
    uint32_t s = 87968337u;
    for (int i = 0; i < 1000; ++i) {
        s = (s * 22695477u + 1u) % 65536u;
        ASSERT_EQ(streaks.next(), s) << i;
    }
    EXPECT_GE(generator.fraction(), 0.0f);
    EXPECT_LT(generator.fraction(), 1.0f);
}

TEST(random, a_saved_state_and_a_restart_repeat_the_draws_of_every_use)
{
    for (const random_use_e use : {random_use_e::emitters, random_use_e::stars, random_use_e::flare_streaks}) {
        random_c& generator = random_generator(use);
        const random_c::state_s saved = generator.state();
        const std::vector<uint32_t> first = draws(generator, 50);
        EXPECT_NE(generator.state(), saved);
        generator.set_state(saved);
        EXPECT_EQ(draws(generator, 50), first);
    }
    // After a restart every use starts where a fresh process does, whatever was drawn since.
    restart_random_generators();
    const std::vector<uint32_t> emitters = draws(random_generator(random_use_e::emitters), 20);
    draws(random_generator(random_use_e::stars), 7);
    restart_random_generators();
    EXPECT_EQ(draws(random_generator(random_use_e::emitters), 20), emitters);
    EXPECT_EQ(random_generator(random_use_e::stars).state(), random_c::state_s{});
}
