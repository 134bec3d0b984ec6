/*
 * Writes an archive's members first and its header and directory last. The constructor reserves
 * room for both, whose size follows from the names alone; each add then appends the data for the
 * next name, deflated or stored, and finish goes back to fill in the reserved room. Members must
 * therefore come in the order of the names, one for each, before finish is called. Between calls,
 * position holds where the next member goes and entries what the directory will say.
 */
#include "fshell/qar_writer.h"

#include "core/byte_order.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/qar.h"

#include <zlib.h>

#include <cstring>
#include <memory>

namespace {

// Offsets and the archive size are stored in unsigned 32-bit fields, so position may not pass
// this.
constexpr uint64_t largest_offset = UINT32_MAX;

// Ends the deflate stream however packing ends.
class deflate_stream_c {
public:
    deflate_stream_c()
    {
        // Null allocator fields make zlib use its own, and a zero avail_in makes the first turn of
        // try_deflate fetch input.
        std::memset(&stream, 0, sizeof stream);
        started = deflateInit(&stream, Z_BEST_COMPRESSION) == Z_OK;
    }
    ~deflate_stream_c()
    {
        if (started)
            deflateEnd(&stream);
    }
    deflate_stream_c(const deflate_stream_c&) = delete;
    deflate_stream_c& operator=(const deflate_stream_c&) = delete;

    z_stream stream;
    bool started;
};

}  // namespace

qar_writer_c::qar_writer_c(llfile_c& file_, std::vector<std::string> names_, progress_t progress_)
    : file(file_), names(std::move(names_)), progress(std::move(progress_))
{
    if (names.empty())
        ::fatal(module_qar, file.name, "Empty archive!");
    uint64_t directory_size = 0;
    // Names "a" and "bc" take 16+1+1 and 16+2+1 bytes, 37 in all, so the first member starts at
    // 16+37 = 53.
    for (const std::string& name : names)
        directory_size += qar_entry_header_size + name.size() + 1;
    position = qar_header_size + directory_size;
    if (position > largest_offset)
        ::fatal(module_qar, file.name, "Archive too large!");
    // Zeros until finish() knows what the header and directory hold.
    const std::vector<unsigned char> zeros(position);
    // Written wherever the file stands, while later seeks count from its start, so the file must
    // be handed over at position 0.
    file.write(zeros.data(), int64_t(zeros.size()));
}

void qar_writer_c::add(llfile_c& source, uint64_t size)
{
    // Rewinding returns to this point and not to the start of the source, so a member may begin in
    // the middle of an open file.
    const int64_t start = source.seek(0, llfile_c::from_current);
    add(source_s{[&source](unsigned char* into, uint32_t count) { source.read(into, count); },
                 [&source, start] { source.seek(start, llfile_c::from_start); }},
        size);
}

void qar_writer_c::add(const void* bytes, uint64_t size)
{
    const unsigned char* at = static_cast<const unsigned char*>(bytes);
    // Both functions hold the same `at` by reference: reading moves it on, and rewinding sets it
    // back to the first byte.
    add(source_s{[&at](unsigned char* into, uint32_t count) {
                     std::memcpy(into, at, count);
                     at += count;
                 },
                 [&at, bytes] { at = static_cast<const unsigned char*>(bytes); }},
        size);
}

void qar_writer_c::add(const source_s& source, uint64_t size)
{
    if (entries.size() >= names.size())
        ::fatal(module_qar, file.name, "More members than names!");
    const char* name = names[entries.size()].c_str();
    if (size > UINT32_MAX)
        ::fatal(module_qar, name, "File too large!");

    entry_s entry;
    entry.size = uint32_t(size);
    entry.offset = uint32_t(position);
    member_base = taken_in;
    if (!try_deflate(source, entry.size, entry.packed_size)) {
        // The failed attempt may have used up source and written packed bytes. Those are fewer
        // than the member's size, so the stored copy, begun at the same position, covers them all.
        source.rewind();
        file.seek(int64_t(position), llfile_c::from_start);
        copy_stored(source, entry.size);
        // Equal sizes are the reader's only sign that a member is stored.
        entry.packed_size = entry.size;
    }
    // The packed size is known only now, with the bytes already in the file; position moves on
    // only if the end still fits.
    if (position + entry.packed_size > largest_offset)
        ::fatal(module_qar, file.name, "Archive too large!");
    position += entry.packed_size;
    taken_in = member_base + size;
    entries.push_back(entry);
}

// Deflates the member into the file; false, with the file's position undefined, as soon as the
// packed form would not be smaller than the member itself.
bool qar_writer_c::try_deflate(const source_s& source, uint32_t size, uint32_t& packed_size)
{
    // An empty member is stored, with both sizes 0, since even an empty zlib stream takes some
    // bytes.
    if (size == 0)
        return false;
    deflate_stream_c deflater;
    if (!deflater.started)
        ::fatal(module_qar, names[entries.size()].c_str(), "Out of memory!");
    z_stream& stream = deflater.stream;
    const std::unique_ptr<unsigned char[]> in(new unsigned char[qar_chunk_size]);
    const std::unique_ptr<unsigned char[]> out(new unsigned char[qar_chunk_size]);

    uint64_t written = 0;
    uint32_t remaining = size;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // Input is fetched only once deflate has used up the last chunk; if the output filled
        // first, the next turn just empties it.
        if (stream.avail_in == 0 && remaining > 0) {
            const uint32_t step = remaining < qar_chunk_size ? remaining : qar_chunk_size;
            source.read(in.get(), step);
            stream.next_in = in.get();
            stream.avail_in = step;
            remaining -= step;
            report_progress(size - remaining);
        }
        stream.next_out = out.get();
        stream.avail_out = qar_chunk_size;
        // Once the last input is read, Z_FINISH is repeated until zlib reports the end of the
        // stream.
        result = deflate(&stream, remaining > 0 ? Z_NO_FLUSH : Z_FINISH);
        if (result == Z_STREAM_ERROR)
            ::fatal(module_qar, names[entries.size()].c_str(), "Unable to compress file!");
        const uint32_t produced = qar_chunk_size - stream.avail_out;
        // Tested before the write: a member of 100 bytes may pack to 99, but not to 100, which
        // would read as stored.
        if (written + produced >= size)
            return false;
        file.write(out.get(), produced);
        written += produced;
    }
    packed_size = uint32_t(written);
    return true;
}

void qar_writer_c::copy_stored(const source_s& source, uint32_t size)
{
    const std::unique_ptr<unsigned char[]> chunk(new unsigned char[qar_chunk_size]);
    for (uint32_t done = 0; done < size;) {
        const uint32_t step = size - done < qar_chunk_size ? size - done : qar_chunk_size;
        source.read(chunk.get(), step);
        file.write(chunk.get(), step);
        done += step;
        report_progress(done);
    }
}

// Progress never runs backwards, even when a member that did not shrink is read a second time.
void qar_writer_c::report_progress(uint32_t member_done)
{
    const uint64_t now = member_base + member_done;
    // If deflating 200000 bytes gives up after reporting 131072, the stored copy's first chunk
    // reaches the same count and stays silent, and the next reports 200000.
    if (progress && now > reported) {
        reported = now;
        progress(now);
    }
}

uint32_t qar_writer_c::finish()
{
    if (entries.size() != names.size())
        ::fatal(module_qar, file.name, "Fewer members than names!");
    std::vector<unsigned char> head(qar_header_size);
    std::memcpy(head.data(), "QAR4", 4);
    for (size_t i = 0; i < names.size(); ++i) {
        // An offset and not a pointer, since the resize below may move the bytes.
        const size_t at = head.size();
        const uint32_t entry_size = uint32_t(qar_entry_header_size + names[i].size() + 1);
        head.resize(at + entry_size);
        write_le32(&head[at], entry_size);
        write_le32(&head[at + 4], entries[i].size);
        write_le32(&head[at + 8], entries[i].packed_size);
        write_le32(&head[at + 12], entries[i].offset);
        std::memcpy(&head[at + qar_entry_header_size], names[i].c_str(), names[i].size() + 1);
    }
    write_le32(&head[4], uint32_t(position));
    // The names have not changed since the constructor measured them, so the head ends exactly
    // where the first member begins.
    write_le32(&head[8], uint32_t(head.size() - qar_header_size));
    write_le32(&head[12], uint32_t(names.size()));
    file.seek(0, llfile_c::from_start);
    file.write(head.data(), int64_t(head.size()));
    return uint32_t(position);
}
