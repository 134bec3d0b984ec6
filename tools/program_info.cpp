/*
 * Builds the version line and handles the replies shared by the command line programs, with
 * results that tell main whether to go on or which code to exit with.
 */
#include "tools/program_info.h"

#include "kesto_build_version.h"

#include <cstdio>
#include <cstring>

std::string program_version(const char* name)
{
    std::string line = std::string(name) + " " + KESTO_VERSION;
    if (*KESTO_COMMIT)
        line += std::string(" (git ") + KESTO_COMMIT + ")";
    return line;
}

int answer_help_or_version(int argc, char** argv, const char* name, const char* usage)
{
    for (int i = 1; i < argc; ++i) {
        // Arguments after "--" are left to the caller, so `qar -- --help` gives -1 here.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", program_version(name).c_str());
            return 0;
        }
    }
    return -1;
}

int bad_usage(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}
