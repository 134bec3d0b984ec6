// The script reader on arbitrary bytes, with every getter asked of every command read.
#include "demo/script.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/memory_access.h"

#include <string>

namespace {

void ask_everything(const script_c& s)
{
    // Sized by the reader's own token limit, so the copy below relies on token_count staying
    // within max_tokens.
    std::string names[getcommand_c::max_tokens];
    for (unsigned i = 0; i < s.token_count; ++i)
        names[i] = s.names[i];
    // The range is fixed and ignores token_count, so a short command is also asked for positions
    // it does not have.
    for (int position = 0; position <= 33; ++position) {
        s.get_string(position, "");
        s.get_int(position, 0);
        s.get_float(position, 0.0f);
        s.get_color(position, color_c{});
        s.get_vec4(position, vec4_t{});
        // This form has no fallback value, so it runs as a case of its own inside the outer one.
        run_fuzz_case([&] {
            vec3_c v;
            s.get_vec3(position, &v);
        });
    }
    for (unsigned i = 0; i < s.token_count; ++i) {
        const char* name = names[i].c_str();
        s.get_int(name, 0);
        s.get_float(name, nullptr, 0.0f);
        s.get_vec3(name, vec3_c{});
        // An exception from get_color skips get_vec4 for this name.
        run_fuzz_case([&] {
            color_c c;
            s.get_color(name, "X", &c);
            vec4_t v;
            s.get_vec4(name, &v);
        });
    }
    run_fuzz_case([&] { s.get_string("NO_SUCH_NAME"); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared outside the case, so it outlives the script that reads through it.
    const memory_access_c access(data, size);
    run_fuzz_case([&] {
        script_c script("fuzz.txt");
        while (script.read_command())
            ask_everything(script);
    });
    return 0;
}
