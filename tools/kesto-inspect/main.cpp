// kesto-inspect: says what the engine makes of a file.
#include "core/error.h"
#include "platform/stop_signals.h"
#include "tools/kesto-inspect/inspect_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

inspect_command_c* inspect_command_c::first = nullptr;

inspect_command_c::inspect_command_c(const char* word_, const char* usage_, run_t run_)
    : word(word_), usage(usage_), run(run_), next(first)
{
    first = this;
}

namespace {

int usage()
{
    std::fputs("usage:\n", stderr);
    for (const inspect_command_c* c = inspect_command_c::first; c; c = c->next)
        std::fprintf(stderr, "  kesto-inspect %s %s\n", c->word, c->usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // A fatal report is printed by the reporting layer as the process exits.
    set_fatal_handler([] { std::exit(1); });
    // Nothing is written that would need finishing, so Ctrl-C and SIGTERM end the process at once
    // (without this, SDL would take them and leave them unread).
    const stop_signals_c signals(stop_signals_c::when_e::at_once);
    if (argc < 2)
        return usage();
    for (const inspect_command_c* c = inspect_command_c::first; c; c = c->next)
        if (std::strcmp(argv[1], c->word) == 0)
            return c->run(argc - 2, argv + 2);
    return usage();
}
