// Changes below a folder through inotify: a file written and closed, made, moved in or out, or
// removed anywhere in the folder or its subfolders. Asked, never waited on.
#pragma once

#include <map>
#include <string>

class inotify_watcher_c {
public:
    // Watches `folder` and every folder below it; ok() is false when it cannot.
    explicit inotify_watcher_c(const std::string& folder);
    ~inotify_watcher_c();
    inotify_watcher_c(const inotify_watcher_c&) = delete;
    inotify_watcher_c& operator=(const inotify_watcher_c&) = delete;

    bool ok() const { return fd >= 0; }
    // Reads what happened since the last call without waiting: true when anything changed. New
    // subfolders are watched from then on.
    bool changed();

private:
    void watch_tree(const std::string& folder);

    int fd = -1;
    std::map<int, std::string> folders;  // watch descriptor to path
};
