#include "math/random.h"

namespace {

// Emitters and stars step both sequences; the streaks' sequence is the first alone (the second stays
// 1), and only its low 16 bits are ever seen.
constexpr random_c::recipe_s two_sequences{134775813u, 22695477u, 22695477u, 134775813u};
constexpr random_c::recipe_s streak_sequence{22695477u, 1u, 1u, 0u};

random_c generators[] = {
    random_c(two_sequences, {0u, 0u}),
    random_c(two_sequences, {0u, 0u}),
    random_c(streak_sequence, {87968337u, 1u}),
};

}  // namespace

random_c& random_generator(random_use_e use) { return generators[static_cast<int>(use)]; }

void restart_random_generators()
{
    for (random_c& generator : generators)
        generator.restart();
}
