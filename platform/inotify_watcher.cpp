/*
 * Keeps a non-blocking inotify descriptor and a map from watch descriptors to paths. A watch
 * covers one directory and not its subfolders, so the tree is walked at the start and again for
 * folders that appear later. Events carry a bare name, which the map turns back into a full path.
 */
#include "platform/inotify_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t watched_events =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ATTRIB;

}  // namespace

inotify_watcher_c::inotify_watcher_c(const std::string& folder)
{
    fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    watch_tree(folder);
    // With no folder watched, the descriptor is given up so that ok() reports false.
    if (folders.empty()) {
        close(fd);
        fd = -1;
    }
}

inotify_watcher_c::~inotify_watcher_c()
{
    if (fd >= 0)
        close(fd);
}

void inotify_watcher_c::watch_tree(const std::string& folder)
{
    // The recursive iterator does not yield its starting folder, so that one is added separately.
    const int wd = inotify_add_watch(fd, folder.c_str(), watched_events);
    if (wd >= 0)
        folders[wd] = folder;
    std::error_code failure;
    for (fs::recursive_directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure))
        if (it->is_directory(failure) && !it->is_symlink(failure)) {
            const int sub = inotify_add_watch(fd, it->path().c_str(), watched_events);
            if (sub >= 0)
                folders[sub] = it->path().string();
        }
}

bool inotify_watcher_c::changed()
{
    if (fd < 0)
        return false;
    bool any = false;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
        // An emptied queue makes the non-blocking read return -1, which ends the loop.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return any;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            any = true;
            // The whole new tree is walked, since subfolders made before its watch existed send no
            // events.
            if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && event.len > 0) {
                const auto folder = folders.find(event.wd);
                if (folder != folders.end())
                    watch_tree(folder->second + "/" + (buffer + at + offsetof(inotify_event, name)));
            }
            // Records vary in length: a 16-byte header with len 16 puts the next one 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}
