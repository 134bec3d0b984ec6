// The file layer's name handling: directories set, pushed and popped, and full names built, from
// arbitrary texts. The current directory must keep its shape whatever it is given.
#include "fshell/fsfile.h"
#include "fshell/push_dir.h"
#include "fuzz/fuzz_support.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void check_directory()
{
    const char* dir = current_dir();
    const size_t length = std::strlen(dir);
    if ((length > 0 && dir[length - 1] != '\\') || std::strchr(dir, '/'))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Texts separated by NUL bytes: the first sets the directory, the others are pushed in turn.
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            texts.emplace_back();
        else
            texts.back() += static_cast<char>(data[i]);
    }
    set_dir(texts[0].c_str());
    check_directory();
    const std::string before = current_dir();
    {
        std::vector<std::unique_ptr<push_dir_c>> pushed;
        for (size_t i = 1; i < texts.size(); ++i) {
            pushed.push_back(std::make_unique<push_dir_c>(texts[i].c_str()));
            check_directory();
            const fsfile_c file(texts[i].c_str());
            if (file.name.compare(0, std::strlen(current_dir()), current_dir()) != 0)
                __builtin_trap();
        }
        while (!pushed.empty())
            pushed.pop_back();
    }
    if (before != current_dir())
        __builtin_trap();
    set_dir("");
    return 0;
}
