/*
 * Wraps the system's file calls and turns their errors into fatal reports that name the file. An
 * illfile_c or ollfile_c constructor fills in the handle; seek, read and write then share its one
 * file position, and close or the destructor gives it up. Reads and writes move the whole count or
 * report, so callers need not handle partial transfers.
 */
#include "fshell/llfile.h"

#include "core/error.h"
#include "core/module_tags.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The layer keeps backslashes as separators; the operating system is given slashes.
std::string os_path(const char* name)
{
    std::string path(name);
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// One system call moves at most this much, well under what read and write accept.
constexpr int64_t largest_transfer = 1 << 30;

}  // namespace

llfile_c::~llfile_c()
{
    // -1 means never opened or already closed. The result is ignored here, unlike in close, so
    // destruction raises no report.
    if (handle != -1)
        ::close(handle);
}

int64_t llfile_c::seek(int64_t offset, origin_e origin)
{
    // Indexed by origin_e, so the order must stay that of the enumerators: start, current, end.
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t position = ::lseek(handle, static_cast<off_t>(offset), whence[origin]);
    if (position < 0) {
        if (errno == EBADF)
            ::fatal(module_fshell, name, "Invalid file handle!");
        if (errno == EINVAL)
            ::fatal(module_fshell, name, "Invalid function arguments!");
        ::fatal(module_fshell, name, "Unable to seek file!");
    }
    return position;
}

int64_t llfile_c::read(void* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        // A count of 2.5 GiB goes as steps of 1, 1 and 0.5 GiB when no call falls short.
        const int64_t step = count - done < largest_transfer ? count - done : largest_transfer;
        const ssize_t got = ::read(handle, static_cast<char*>(buffer) + done, static_cast<size_t>(step));
        // A signal came before any byte was moved, so the same step is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ::fatal(module_fshell, name, "Invalid file handle!");
        // The file ended before count bytes arrived; a short read is reported and never returned.
        if (got == 0)
            ::fatal(module_fshell, name, "Unable to read file!");
        done += got;
    }
    return done;
}

int64_t llfile_c::write(const void* buffer, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        const int64_t step = count - done < largest_transfer ? count - done : largest_transfer;
        const ssize_t put = ::write(handle, static_cast<const char*>(buffer) + done, static_cast<size_t>(step));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            if (errno == EBADF)
                ::fatal(module_fshell, name, "Invalid file handle!");
            if (errno == ENOSPC)
                ::fatal(module_fshell, name, "Disk full!");
            ::fatal(module_fshell, name, "Unable to write file!");
        }
        if (put == 0)
            ::fatal(module_fshell, name, "Disk full!");
        // The system may take less than step; the next turn goes on from the first byte not yet
        // written.
        done += put;
    }
    return done;
}

void llfile_c::close()
{
    const int closing = handle;
    // Cleared before the call, so that a report that unwinds does not lead the destructor to close
    // the same number again, which could by then belong to another file.
    handle = -1;
    if (::close(closing) != 0)
        ::fatal(module_fshell, name, "Invalid file handle!");
}

void open_failed(const char* name, int error)
{
    // ENOTDIR means that something used as a directory in the path is not one, so the name cannot
    // exist either.
    if (error == ENOENT || error == ENOTDIR)
        ::fatal(module_fshell, name, "File does not exist!");
    if (error == EACCES || error == EPERM)
        ::fatal(module_fshell, name, "Access denied!");
    if (error == EMFILE || error == ENFILE)
        ::fatal(module_fshell, name, "Too many open files!");
    ::fatal(module_fshell, name, "Unable to open file!");
}

// With no extra flags a symbolic link is followed here, and a relative name starts at the
// process's working directory.
illfile_c::illfile_c(const char* name_) : llfile_c(name_) { open_regular(AT_FDCWD, os_path(name).c_str(), 0); }

illfile_c::illfile_c(const char* name_, int directory, const char* entry) : llfile_c(name_)
{
    // The flag acts twice: open_regular also makes its look-up stop at a link, which is then
    // refused as not being a regular file.
    open_regular(directory, entry, O_NOFOLLOW);
}

// Anything but a regular file is refused before it is opened, since opening a pipe waits for a
// writer and opening a device may act on it; the open itself does not wait either, in case the
// name was replaced in between, and what it opened is checked again.
void illfile_c::open_regular(int directory, const char* path, int flags)
{
    struct stat info;
    if (::fstatat(directory, path, &info, flags & O_NOFOLLOW ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        open_failed(name, errno);
    if (!S_ISREG(info.st_mode))
        ::fatal(module_fshell, name, "Access denied!");
    // O_NOCTTY keeps a terminal found under the name from becoming the process's controlling one.
    handle = ::openat(directory, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | flags);
    if (handle < 0)
        open_failed(name, errno);
    // The base class is already built, so its destructor closes the handle if this report unwinds.
    if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode))
        ::fatal(module_fshell, name, "Access denied!");
}

ollfile_c::ollfile_c(const char* name_) : llfile_c(name_)
{
    handle = ::open(os_path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (handle < 0) {
        // With O_CREAT a missing file is no error, so ENOENT points to the path leading to it;
        // hence a different report from the one open_failed gives.
        if (errno == ENOENT || errno == ENOTDIR)
            ::fatal(module_fshell, name, "Invalid path!");
        if (errno == EACCES || errno == EPERM || errno == EISDIR)
            ::fatal(module_fshell, name, "Access denied!");
        if (errno == EMFILE || errno == ENFILE)
            ::fatal(module_fshell, name, "Too many open files!");
        ::fatal(module_fshell, name, "Unable to create file!");
    }
}
