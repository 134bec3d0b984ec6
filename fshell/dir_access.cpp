#include "fshell/dir_access.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/llfile.h"
#include "fshell/push_dir.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many symbolic links as the system itself follows in one path.
constexpr int most_links = 40;

// An open directory handle, closed when it goes.
class dir_handle_c {
public:
    explicit dir_handle_c(int handle_) : handle(handle_) {}
    ~dir_handle_c()
    {
        if (handle >= 0)
            ::close(handle);
    }
    dir_handle_c(dir_handle_c&& other) noexcept : handle(other.handle) { other.handle = -1; }
    dir_handle_c& operator=(dir_handle_c&&) = delete;

    int handle;
};

// Pushes the parts of `path` onto `pending` so that the first part is taken first.
void push_parts(std::vector<std::string>& pending, const std::string& path)
{
    size_t end = path.size();
    for (size_t at = path.size(); at-- > 0;)
        if (is_separator(path[at])) {
            pending.emplace_back(path, at + 1, end - at - 1);
            end = at;
        }
    pending.emplace_back(path, 0, end);
}

std::string link_target(int directory, const char* entry, const char* report_name)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(directory, entry, target.data(), target.size());
        if (length < 0)
            open_failed(report_name, errno);
        if (size_t(length) < target.size()) {
            target.resize(size_t(length));
            return target;
        }
        target.resize(2 * target.size());
    }
}

}  // namespace

dir_access_c::dir_access_c(const char* base_directory) : base(base_directory)
{
    if (!base.empty() && !is_separator(base.back()))
        base += '/';
    base_handle = ::open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    previous_access = set_current_access(this);
}

dir_access_c::~dir_access_c()
{
    set_current_access(previous_access);
    if (base_handle >= 0)
        ::close(base_handle);
}

// Reports name the real path, with the slashes the system uses.
std::string dir_access_c::path_of(const char* name) const
{
    std::string path = base + name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// The name is walked part by part from the base, each symbolic link read and its target walked in
// its place, so that ".." and links are followed here, where the folder's edge is known, and never
// by the system.
std::unique_ptr<illfile_c> dir_access_c::open(const char* name, const char* path) const
{
    if (base_handle < 0)
        fatal(module_fshell, path, "File does not exist!");
    std::vector<std::string> pending;  // the parts still to walk, the next one last
    push_parts(pending, name);
    std::vector<dir_handle_c> walked;  // the directories entered below the base, innermost last
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        // An empty part is a name from the root or a doubled separator: no archive member has one.
        if (part.empty())
            fatal(module_fshell, path, "File does not exist!");
        if (part == ".")
            continue;
        if (part == "..") {
            if (walked.empty())
                fatal(module_fshell, path, "File does not exist!");
            walked.pop_back();
            continue;
        }
        const int directory = walked.empty() ? base_handle : walked.back().handle;
        struct stat info;
        if (::fstatat(directory, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            open_failed(path, errno);
        if (S_ISLNK(info.st_mode)) {
            if (++links > most_links)
                fatal(module_fshell, path, "Unable to open file!");
            const std::string target = link_target(directory, part.c_str(), path);
            if (target.empty() || is_separator(target.front()))
                fatal(module_fshell, path, "File does not exist!");
            push_parts(pending, target);
            continue;
        }
        if (pending.empty())
            return std::make_unique<illfile_c>(path, directory, part.c_str());
        if (!S_ISDIR(info.st_mode))
            fatal(module_fshell, path, "File does not exist!");
        const int entered = ::openat(directory, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (entered < 0)
            open_failed(path, errno);
        walked.emplace_back(entered);
    }
    // The name ends in "." or "..": a directory, which is no file to read.
    fatal(module_fshell, path, "Access denied!");
}

int32_t dir_access_c::size(const char* name)
{
    const std::string path = path_of(name);
    return size_of(*open(name, path.c_str()));
}

int32_t dir_access_c::read(const char* name, void* buffer, int32_t capacity)
{
    const std::string path = path_of(name);
    return read_whole(*open(name, path.c_str()), buffer, capacity);
}
