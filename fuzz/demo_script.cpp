// Random demo scripts run against the test object and event types for a bounded number of frames.
#include "demo/demo.h"
#include "fshell/illaccess.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/demo_test_types.h"

#include <cstring>
#include <sstream>

namespace {

// Serves the fuzz input as whatever file the demo asks for.
class input_access_c : public illaccess_c {
public:
    input_access_c(const uint8_t* data_, size_t size_) : data(data_), bytes(static_cast<int32_t>(size_)) {}
    int32_t size(const char*) override { return bytes; }
    int32_t read(const char*, void* buffer, int32_t capacity) override
    {
        const int32_t count = capacity < bytes ? capacity : bytes;
        std::memcpy(buffer, data, static_cast<size_t>(count));
        return count;
    }

private:
    const uint8_t* data;
    int32_t bytes;
};

constexpr int frames = 64;
constexpr uint32_t frame_ms = 250;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    input_access_c access(data, size);
    illaccess_c* before = set_current_access(&access);
    run_fuzz_case([] {
        fake_clock_c clock;
        demo_c demo(nullptr, "fuzz.dem", clock, test_object_types);
        for (int frame = 0; frame < frames && demo.frame(); ++frame)
            clock.ms += frame_ms;
        std::ostringstream dump;
        demo.dump(dump);
    });
    set_current_access(before);
    test_log.clear();
    return 0;
}
