// kesto-inspect: says what the engine makes of a file.
#include "core/error.h"
#include "platform/stop_signals.h"
#include "tools/kesto-inspect/inspect_command.h"
#include "tools/program_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

inspect_command_c* inspect_command_c::first = nullptr;

inspect_command_c::inspect_command_c(const char* word_, const char* usage_, run_t run_)
    : word(word_), usage(usage_), run(run_), next(first)
{
    first = this;
}

namespace {

// The usage is made from the commands' own lines.
std::string usage_text()
{
    std::string text = "usage:\n";
    for (const inspect_command_c* c = inspect_command_c::first; c; c = c->next)
        text += std::string("  kesto-inspect ") + c->word + " " + c->usage + "\n";
    return text + "  kesto-inspect --help | --version\n";
}

int usage() { return bad_usage(usage_text().c_str()); }

}  // namespace

int main(int argc, char** argv)
{
    // A fatal report is printed by the reporting layer as the process exits.
    set_fatal_handler([] { std::exit(1); });
    // Nothing is written that would need finishing, so Ctrl-C and SIGTERM end the process at once
    // (without this, SDL would take them and leave them unread).
    const stop_signals_c signals(stop_signals_c::when_e::at_once);
    if (const int answered = answer_help_or_version(argc, argv, "kesto-inspect", usage_text().c_str()); answered >= 0)
        return answered;
    if (argc < 2)
        return usage();
    for (const inspect_command_c* c = inspect_command_c::first; c; c = c->next)
        if (std::strcmp(argv[1], c->word) == 0)
            return c->run(argc - 2, argv + 2);
    return usage();
}
