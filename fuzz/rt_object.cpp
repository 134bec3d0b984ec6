// Primitive object files ("RTOBJECT") through their reader without a texture cache, and a few rays
// cast at what it made.
#include "assets/rt_object.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    run_fuzz_case([&] {
        memory_access_c access(data, size);
        const std::unique_ptr<rt_object_c> object = load_rt_object("fuzz.rto", nullptr);
        const vec3_c directions[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6f, 0.8f, 0}};
        for (const vec3_c& d : directions) {
            const float t = object->intersect({0.5f, -0.25f, 2}, d);
            (void)object->normal_at(d * t);
        }
    });
    return 0;
}
