// qar: packs, lists, extracts and verifies archives.
#include "core/error.h"
#include "tools/program_info.h"
#include "tools/qar/commands.h"

#include <cstdio>
#include <cstring>

namespace {

// A fatal report unwinds to main, so that half-written files are removed on the way out; the
// reporting layer prints the report as the process exits.
struct fatal_unwind_s {};

constexpr const char* usage_text = "usage:\n"
                                   "  qar pack DIR ARCHIVE      pack every file below DIR into ARCHIVE\n"
                                   "  qar list ARCHIVE          one line per member: size, packed size, name\n"
                                   "  qar extract ARCHIVE DIR   write every member below DIR\n"
                                   "  qar verify ARCHIVE        read every member as the engine does\n"
                                   "  qar --help | --version\n";

int usage() { return bad_usage(usage_text); }

int run(int argc, char** argv)
{
    const char* command = argv[1];
    if (argc == 4 && std::strcmp(command, "pack") == 0)
        return pack(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(command, "list") == 0)
        return list(argv[2]);
    if (argc == 4 && std::strcmp(command, "extract") == 0)
        return extract(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(command, "verify") == 0)
        return verify(argv[2]);
    return usage();
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int answered = answer_help_or_version(argc, argv, "qar", usage_text); answered >= 0)
        return answered;
    if (argc < 2)
        return usage();
    set_fatal_handler([] { throw fatal_unwind_s{}; });
    try {
        return run(argc, argv);
    } catch (const fatal_unwind_s&) {
        return 1;
    }
}
