// qar verify ARCHIVE: reads every member the engine can reach through the engine's own reader.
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
    for (const qar_entry_s& member : members)
        total += member.size;

    progress_c progress("verifying", total);
    uint64_t done = 0;
    for (const qar_entry_s& member : members) {
        int32_t size;
        load_member(archive, member, size);
        done += member.size;
        progress.update(done);
    }
    progress.clear();
    std::printf("%zu members sound, %llu bytes\n", members.size(), (unsigned long long)total);
    return 0;
}
