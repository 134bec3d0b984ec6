// The archive reader on arbitrary bytes: the header, the directory and every member it lists.
#include "fshell/qar.h"
#include "fuzz/fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The bytes go to a file in memory that the reader opens by name like any archive on disk, so it
// runs exactly the code it runs on a real file.
const std::string& archive_file(const uint8_t* data, size_t size)
{
    static const int handle = memfd_create("archive", MFD_CLOEXEC);
    static const std::string name = "/proc/self/fd/" + std::to_string(handle);
    if (handle < 0 || ftruncate(handle, 0) != 0 || pwrite(handle, data, size, 0) != ssize_t(size))
        __builtin_trap();
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& name = archive_file(data, size);
    run_fuzz_case([&] {
        qar_c archive(name.c_str());
        std::vector<std::string> members;
        archive.for_each_entry([&](const qar_entry_s& entry) {
            members.emplace_back(entry.name);
            return true;
        });
        // Each member on its own, so that one bad member does not hide the rest.
        for (const std::string& member : members) {
            run_fuzz_case([&] {
                std::vector<unsigned char> bytes(size_t(archive.size(member.c_str())));
                archive.read(member.c_str(), bytes.data(), int32_t(bytes.size()));
            });
        }
    });
    return 0;
}
