// qar list ARCHIVE: one line per directory entry, front to back: size, packed size, name.
#include "core/printable.h"
#include "fshell/qar.h"
#include "tools/qar/commands.h"
#include "tools/qar/members.h"

#include <cstdio>

int list(const char* archive_name)
{
    const qar_c archive(archive_name);
    archive.for_each_entry([](const qar_entry_s& entry) {
        // A hostile name's control characters never reach the terminal.
        std::printf("%10u %10u %s\n", entry.size, entry.packed_size, printable(entry.name).c_str());
        return true;
    });
    return 0;
}
