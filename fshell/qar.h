// The archive: one file holding every data file of a show as a flat list of named members, each
// stored as is or as one zlib stream. While a qar_c is open it is the file layer's only source.
//
// Layout (integers unsigned 32-bit little-endian, offsets from the start of the file):
//   header     "QAR4", archive size, directory size, entry count
//   directory  at offset 16; entries of: entry size, size, packed size, offset, NUL-terminated name
//   members    packed bytes at their offsets; stored when packed size equals size, else zlib
#pragma once

#include "core/error.h"
#include "core/string.h"
#include "fshell/illaccess.h"
#include "fshell/llfile.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

constexpr unsigned qar_header_size = 16;
constexpr unsigned qar_entry_header_size = 16;
constexpr unsigned qar_chunk_size = 131072;  // packed bytes fed to inflate at a time

// One directory entry as the reader sees it; `name` points into the directory.
struct qar_entry_s {
    uint32_t entry_size;
    uint32_t size;
    uint32_t packed_size;
    uint32_t offset;
    const char* name;
};

// Member names are compared without regard to (ASCII) letter case, as equal_nocase does.
bool same_member_name(const char* a, const char* b);
// The name in small letters: equal for exactly the names same_member_name takes as one.
std::string folded_member_name(const char* name);

namespace qar_detail {
// Holds the archive's name for the bases below, which borrow it and are built before any member.
struct owned_name_s {
    std::string file_name;
};
}  // namespace qar_detail

class qar_c : private qar_detail::owned_name_s, public illaccess_c, public illfile_c, public error_c {
public:
    // Opens and checks the archive, reads its directory and becomes the current input access.
    explicit qar_c(const char* file_name);
    // Gives the access that was current before back.
    ~qar_c() override;

    int32_t size(const char* name) override;
    int32_t read(const char* name, void* buffer, int32_t capacity) override;
    // The name a member is stored under, whatever the letter case it is asked for in; a name that
    // is no member's, folded.
    std::string identity(const char* name) override;

    // Visits the directory's entries front to back until `visit` returns false.
    template <typename F> void for_each_entry(F&& visit) const
    {
        const unsigned char* at = directory.get();
        for (uint32_t i = 0; i < entry_count; ++i) {
            const qar_entry_s entry = entry_at(at);
            if (!visit(entry))
                return;
            at += entry.entry_size;
        }
    }

private:
    struct free_s {
        void operator()(void* p) const;
    };

    static qar_entry_s entry_at(const unsigned char* at);
    void check_directory(uint32_t directory_size, uint64_t file_length) const;
    // Files every entry under its folded name, the first of equal names winning.
    void index_directory();
    qar_entry_s find(const char* name) const;
    void inflate_member(const qar_entry_s& member, void* buffer);

    illaccess_c* previous_access = nullptr;
    std::unique_ptr<unsigned char, free_s> directory;
    uint32_t entry_count = 0;
    // Each name (pointing into the directory) to the offset of its entry in the directory.
    std::unordered_map<const char*, uint32_t, nocase_hash_s, nocase_equal_s> entries_by_name;
};
