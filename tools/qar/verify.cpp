// qar verify ARCHIVE: checks every member the engine can reach: its name as extract checks it, its
// size as the engine's reader takes it, and its bytes read to the end.
#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/qar.h"
#include "tools/qar/commands.h"
#include "tools/qar/members.h"
#include "tools/qar/progress.h"

#include <cstdio>
#include <vector>

int verify(const char* archive_name)
{
    qar_c archive(archive_name);
    const std::vector<qar_entry_s> members = reachable_entries(archive);
    uint64_t total = 0;
    // A name extract would refuse makes the archive unsound, whatever its bytes.
    for (const qar_entry_s& member : members) {
        if (const char* fault = member_name_fault(member.name))
            fatal(module_qar, member.name, fault);
        total += member.size;
    }

    progress_c progress("verifying", total);
    uint64_t done = 0;
    for (const qar_entry_s& member : members) {
        read_member_in_pieces(archive, archive_name, member, [&](const unsigned char*, size_t count) {
            done += count;
            progress.update(done);
        });
    }
    progress.clear();
    std::printf("%zu members sound, %llu bytes\n", members.size(), (unsigned long long)total);
    return 0;
}
