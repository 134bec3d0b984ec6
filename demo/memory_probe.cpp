#include "demo/memory_probe.h"

#include <cstddef>
#include <cstdlib>

bool try_system_allocation(unsigned megabytes)
{
    // Held in a volatile so that the compiler cannot drop the pair of calls as having no effect.
    void* volatile block = std::malloc(static_cast<size_t>(megabytes) << 20);
    const bool given = block != nullptr;
    std::free(block);
    return given;
}

unsigned probe_free_memory(try_allocate_t try_allocate)
{
    constexpr unsigned largest = 512;
    unsigned low = largest;
    while (!try_allocate(low)) {
        if (low == 1)
            return 0;
        low /= 2;
    }
    if (low == largest)
        return low;
    unsigned high = low * 2;
    while (high - low > 1) {
        const unsigned middle = low + (high - low) / 2;
        if (try_allocate(middle))
            low = middle;
        else
            high = middle;
    }
    return low;
}
