// qar extract ARCHIVE DIR: writes every member below DIR, never anywhere else.
#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/llfile.h"
#include "fshell/qar.h"
#include "tools/qar/commands.h"
#include "tools/qar/members.h"
#include "tools/qar/progress.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A directory handle. Every step below the destination goes through one, so no name is resolved
// twice and no symbolic link met on the way is followed.
class directory_c {
public:
    // Owns `handle_` from here on. A negative one is accepted, so the result of a failed open can
    // be passed in and tested afterwards.
    explicit directory_c(int handle_) : handle(handle_) {}
    ~directory_c()
    {
        if (handle >= 0)
            ::close(handle);
    }
    directory_c(directory_c&& other) noexcept : handle(other.handle) { other.handle = -1; }
    directory_c& operator=(directory_c&& other) noexcept
    {
        // The old descriptor goes to the temporary, which closes it. In `below = below.enter(...)`
        // the parent thus stays open until the child has been opened from it.
        std::swap(handle, other.handle);
        return *this;
    }

    // The subdirectory `part`, made when missing.
    directory_c enter(const std::string& part, const std::string& shown) const
    {
        if (::mkdirat(handle, part.c_str(), 0777) != 0 && errno != EEXIST)
            ::fatal(module_qar, shown.c_str(), "Unable to create directory!");
        // mkdirat also reports EEXIST for a file or a link of that name. O_DIRECTORY and
        // O_NOFOLLOW make the open fail on those, so the walk goes on through real directories
        // only.
        const int sub = ::openat(handle, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0)
            refuse(part, shown, "Unable to create directory!");
        return directory_c(sub);
    }

    [[noreturn]] void refuse(const std::string& part, const std::string& shown, const char* otherwise) const
    {
        // Runs after a call has already failed and merely picks the message: the link is looked at
        // here, not followed, and both paths end in a fatal report.
        struct stat info;
        if (::fstatat(handle, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            ::fatal(module_qar, shown.c_str(), "Refusing to follow a symbolic link!");
        ::fatal(module_qar, shown.c_str(), otherwise);
    }

    int handle;
};

// A member's bytes land in a fresh file beside their final name, which then replaces whatever had
// that name: a link there is replaced, never written through. Removed unless committed.
class extracted_file_c : public llfile_c {
public:
    // `directory_` is kept by reference and must outlive this object, as the commit and the
    // cleanup both work through its handle. `name` points into the member `shown`, not into the
    // parameter.
    extracted_file_c(const directory_c& directory_, const std::string& leaf_, const std::string& shown_)
        : llfile_c(nullptr), directory(directory_), leaf(leaf_), shown(shown_)
    {
        name = shown.c_str();
        for (unsigned attempt = 0; handle < 0; ++attempt) {
            temp = ".qar-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            handle =
                ::openat(directory.handle, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            // Only a taken name is worth another try: `.qar-4321-0` is followed by `.qar-4321-1`,
            // and so on up to attempt 101. Any other error is fatal at once.
            if (handle < 0 && (errno != EEXIST || attempt > 100))
                ::fatal(module_qar, name, "Unable to create file!");
        }
    }
    ~extracted_file_c() override
    {
        if (!committed) {
            if (handle >= 0)
                ::close(handle);
            // The base class's destructor runs after this one and must not find a descriptor that
            // is already closed.
            handle = -1;
            ::unlinkat(directory.handle, temp.c_str(), 0);
        }
    }

    void commit()
    {
        // Closed before the rename, so the final name appears only once the writing is over.
        // `committed` is set last: a fatal report that unwinds from either step still has the
        // temporary file removed.
        close();
        if (::renameat(directory.handle, temp.c_str(), directory.handle, leaf.c_str()) != 0)
            directory.refuse(leaf, shown, "Unable to create file!");
        committed = true;
    }

private:
    const directory_c& directory;
    std::string leaf;
    std::string shown;
    std::string temp;
    bool committed = false;
};

void write_member(const directory_c& root, const char* destination, const std::string& member_name,
                  const std::function<void(llfile_c&)>& write)
{
    // The name must have passed member_name_fault, which ensures at least one part, so that
    // parts.back() exists. For `a/b.txt` the loop enters `a`, and `b.txt` is left as the file's
    // name.
    const std::vector<std::string> parts = split_member_name(member_name);
    std::string shown = destination;
    // A duplicate, because `below` closes its handle as it moves down while `root` is needed for
    // the next member.
    directory_c below(::dup(root.handle));
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        shown += "/" + parts[i];
        below = below.enter(parts[i], shown);
    }
    shown += "/" + parts.back();
    extracted_file_c out(below, parts.back(), shown);
    write(out);
    out.commit();
}

}  // namespace

// Works in two passes: the first checks names and adds up sizes, the second writes. When a fatal
// report unwinds during the second, members already committed stay in place and the one being
// written is removed.
int extract(const char* archive_name, const char* destination)
{
    qar_c archive(archive_name);
    const std::vector<qar_entry_s> members = reachable_entries(archive);
    // Every name is checked before anything is written, so a hostile archive leaves no trace.
    uint64_t total = 0;
    for (const qar_entry_s& member : members) {
        if (const char* fault = member_name_fault(member.name))
            fatal(module_qar, member.name, fault);
        total += member.size;
    }

    std::error_code error;
    // `error` is not examined, since the open that follows decides whether there is a usable
    // directory. A link given as the destination itself is followed; the refusal of links starts
    // below it.
    std::filesystem::create_directories(destination, error);
    const directory_c root(::open(destination, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.handle < 0)
        fatal(module_qar, destination, "Unable to create directory!");

    progress_c progress("extracting", total);
    uint64_t done = 0;
    for (const qar_entry_s& member : members) {
        write_member(root, destination, member.name, [&](llfile_c& out) {
            // Pieces go straight to the file, so a member is never held whole in memory. `done`
            // runs on across members and reaches `total` with the last one.
            read_member_in_pieces(archive, archive_name, member, [&](const unsigned char* bytes, size_t count) {
                out.write(bytes, static_cast<int64_t>(count));
                done += count;
                progress.update(done);
            });
        });
    }
    progress.clear();
    std::printf("extracted %zu members into %s\n", members.size(), destination);
    return 0;
}
