#include "platform/user_settings_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const file_name = "user.reg";

// A settings file this large is no settings file; it reads as missing values rather than filling memory.
constexpr off_t largest_file = 16 << 20;

// A handle closed when it goes; closing a directory handle also drops its lock.
class handle_c {
public:
    explicit handle_c(int fd_) : fd(fd_) {}
    ~handle_c()
    {
        if (fd >= 0)
            ::close(fd);
    }
    handle_c(const handle_c&) = delete;
    handle_c& operator=(const handle_c&) = delete;

    int fd;
};

// Where configuration lives by the XDG rules: an absolute XDG_CONFIG_HOME, else ~/.config.
std::string config_home()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home && home[0] == '/' ? std::string(home) + "/.config" : std::string();
}

// Makes every missing directory of `path`, private to the user.
bool make_directories(const std::string& path)
{
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string prefix = path.substr(0, at);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

// False when the file cannot be read whole, or is too large to be a settings file.
bool read_all(int fd, std::string& text)
{
    text.clear();
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > largest_file)
        return false;
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || text.size() + size_t(got) > size_t(largest_file))
            return false;
        if (got == 0)
            return true;
        text.append(chunk, size_t(got));
    }
}

bool write_all(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

}  // namespace

user_settings_file_c::user_settings_file_c()
{
    const std::string home = config_home();
    if (home.empty())
        return;
    directory = home + "/kesto-demo";
    file_path = directory + "/" + file_name;
}

std::string user_settings_file_c::read()
{
    if (file_path.empty())
        return {};
    const handle_c file(::open(file_path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    if (file.fd < 0 || !read_all(file.fd, text))
        return {};
    return text;
}

bool user_settings_file_c::update(const std::function<std::string(const std::string&)>& change)
{
    if (directory.empty() || !make_directories(directory))
        return false;
    const handle_c folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd < 0)
        return false;
    // Writers take turns, each reading the file as the one before left it.
    while (::flock(folder.fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return false;

    // A file that is there but cannot be read is left alone: replacing it would lose what it holds.
    const handle_c old(::openat(folder.fd, file_name, O_RDONLY | O_CLOEXEC));
    std::string before;
    if (old.fd < 0 ? errno != ENOENT : !read_all(old.fd, before))
        return false;
    const std::string text = change(before);

    const std::string temp = "." + std::string(file_name) + "." + std::to_string(::getpid());
    const handle_c out(::openat(folder.fd, temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    const bool written = out.fd >= 0 && ::fchmod(out.fd, 0600) == 0 && write_all(out.fd, text) &&
                         ::fsync(out.fd) == 0 && ::renameat(folder.fd, temp.c_str(), folder.fd, file_name) == 0;
    if (!written) {
        if (out.fd >= 0)
            ::unlinkat(folder.fd, temp.c_str(), 0);
        return false;
    }
    ::fsync(folder.fd);
    return true;
}
