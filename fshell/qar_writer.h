// Writes archives in the layout qar_c reads. The directory comes first in the file, so every
// member's name is given up front; the members' bytes follow in the same order.
#pragma once

#include "fshell/llfile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class qar_writer_c {
public:
    // Called after every chunk with the number of unpacked bytes taken in so far.
    using progress_t = std::function<void(uint64_t)>;

    // Reserves room for the header and directory at the start of `file`, an empty file open for writing.
    qar_writer_c(llfile_c& file, std::vector<std::string> names, progress_t progress = {});

    // Packs the next member at zlib's best compression and keeps it stored when that is not
    // smaller. From a file, `size` bytes are read from its current position.
    void add(llfile_c& source, uint64_t size);
    void add(const void* bytes, uint64_t size);

    // Writes the header and directory once every member has been added; returns the archive's size.
    uint32_t finish();

private:
    struct source_s {
        std::function<void(unsigned char*, uint32_t)> read;  // the next bytes, exactly as many as asked
        std::function<void()> rewind;
    };
    struct entry_s {
        uint32_t size = 0;
        uint32_t packed_size = 0;
        uint32_t offset = 0;
    };

    void add(const source_s& source, uint64_t size);
    bool try_deflate(const source_s& source, uint32_t size, uint32_t& packed_size);
    void copy_stored(const source_s& source, uint32_t size);
    void report_progress(uint32_t member_done);

    llfile_c& file;
    std::vector<std::string> names;
    std::vector<entry_s> entries;
    progress_t progress;
    uint64_t taken_in = 0;     // unpacked bytes of the members added so far
    uint64_t member_base = 0;  // taken_in when the current member began
    uint64_t reported = 0;
    uint64_t position = 0;
};
