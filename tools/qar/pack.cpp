// qar pack DIR ARCHIVE: every file below DIR becomes a member named by its path below DIR.
#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/llfile.h"
#include "fshell/qar.h"
#include "fshell/qar_writer.h"
#include "tools/qar/commands.h"
#include "tools/qar/members.h"
#include "tools/qar/progress.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct packed_file_s {
    std::string name;  // the member name, with backslashes
    std::string path;  // where the file is read from
    uint64_t size;
};

// The file the archive is built in, beside its final name so that the rename is atomic; removed
// unless it was committed.
class temporary_archive_c : public llfile_c {
public:
    explicit temporary_archive_c(const char* archive) : llfile_c(archive), final_path(archive)
    {
        temp_path = final_path + ".XXXXXX";
        handle = ::mkstemp(temp_path.data());
        if (handle < 0)
            ::fatal(module_qar, archive, "Unable to create file!");
        // An archive is an ordinary file, readable as the umask allows, unlike the private temporary.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(handle, 0666 & ~mask);
    }
    ~temporary_archive_c() override
    {
        if (!committed)
            ::unlink(temp_path.c_str());
    }

    void commit()
    {
        if (::fsync(handle) != 0)
            ::fatal(module_qar, name, "Unable to write file!");
        close();
        if (::rename(temp_path.c_str(), final_path.c_str()) != 0)
            ::fatal(module_qar, name, "Unable to create file!");
        committed = true;
    }

private:
    std::string final_path;
    std::string temp_path;
    bool committed = false;
};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Every regular file below `root`, in a fixed order. Links to files are packed as the files they
// name; anything else that is no directory is refused rather than silently left out.
std::vector<packed_file_s> collect(const char* root, const char* archive)
{
    struct stat archive_info;
    const bool archive_exists = ::stat(archive, &archive_info) == 0;

    std::vector<packed_file_s> files;
    std::error_code error;
    std::string last_seen = root;  // where a failing walk was when it failed
    fs::recursive_directory_iterator walk(root, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::path& path = walk->path();
        last_seen = path.string();
        struct stat info;
        if (::lstat(last_seen.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (::stat(last_seen.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            ::fatal(module_qar, last_seen.c_str(), "Not a regular file!");
        if (archive_exists && same_file(info, archive_info))
            continue;
        std::string name = path.lexically_relative(root).generic_string();
        if (name.find('\\') != std::string::npos)
            ::fatal(module_qar, last_seen.c_str(), "File name contains a backslash!");
        std::replace(name.begin(), name.end(), '/', '\\');
        if (const char* fault = member_name_fault(name))
            ::fatal(module_qar, last_seen.c_str(), fault);
        if (uint64_t(info.st_size) > UINT32_MAX)
            ::fatal(module_qar, last_seen.c_str(), "File too large!");
        files.push_back({name, last_seen, uint64_t(info.st_size)});
    }
    if (error)
        ::fatal(module_qar, last_seen.c_str(), "Unable to read directory!");
    return files;
}

// Names are looked up without regard to letter case, so two that differ only in case would hide one file.
void sort_and_refuse_case_clashes(std::vector<packed_file_s>& files)
{
    std::sort(files.begin(), files.end(), [](const packed_file_s& a, const packed_file_s& b) {
        const std::string fa = folded_member_name(a.name.c_str()), fb = folded_member_name(b.name.c_str());
        return fa != fb ? fa < fb : a.name < b.name;
    });
    for (size_t i = 1; i < files.size(); ++i)
        if (same_member_name(files[i - 1].name.c_str(), files[i].name.c_str()))
            ::fatal(module_qar, files[i].path.c_str(),
                    ("Name differs only in letter case from " + files[i - 1].path + "!").c_str());
}

}  // namespace

int pack(const char* directory, const char* archive)
{
    struct stat info;
    if (::stat(directory, &info) != 0 || !S_ISDIR(info.st_mode))
        ::fatal(module_qar, directory, "Not a directory!");
    std::vector<packed_file_s> files = collect(directory, archive);
    if (files.empty())
        ::fatal(module_qar, directory, "No files to pack!");
    sort_and_refuse_case_clashes(files);

    uint64_t total = 0;
    std::vector<std::string> names;
    for (const packed_file_s& file : files) {
        names.push_back(file.name);
        total += file.size;
    }

    temporary_archive_c out(archive);
    progress_c progress("packing", total);
    qar_writer_c writer(out, std::move(names), [&progress](uint64_t done) { progress.update(done); });
    for (const packed_file_s& file : files) {
        illfile_c in(file.path.c_str());
        writer.add(in, file.size);
    }
    const uint32_t archive_size = writer.finish();
    out.commit();
    progress.clear();
    std::printf("packed %zu files, %llu bytes, into %u bytes\n", files.size(), (unsigned long long)total, archive_size);
    return 0;
}
