#include "fshell/qar.h"

#include "core/byte_order.h"
#include "core/module_tags.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace {

// Deflate spends at least two bits on a 258-byte match, so no stream inflates to more than this
// many bytes per packed byte; a directory that says otherwise cannot be right.
constexpr uint64_t largest_inflate_ratio = 1032;

char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Ends the inflate stream however the read ends, so that a fatal report leaks nothing.
class inflate_stream_c {
public:
    inflate_stream_c() { std::memset(&stream, 0, sizeof stream); }
    ~inflate_stream_c()
    {
        if (started)
            inflateEnd(&stream);
    }
    inflate_stream_c(const inflate_stream_c&) = delete;
    inflate_stream_c& operator=(const inflate_stream_c&) = delete;

    int start()
    {
        const int result = inflateInit2(&stream, 15);
        started = result == Z_OK;
        return result;
    }
    int end()
    {
        started = false;
        return inflateEnd(&stream);
    }

    z_stream stream;

private:
    bool started = false;
};

}  // namespace

bool same_member_name(const char* a, const char* b)
{
    for (; *a && fold(*a) == fold(*b); ++a, ++b) {
    }
    return fold(*a) == fold(*b);
}

std::string folded_member_name(const char* name)
{
    std::string folded(name);
    for (char& c : folded)
        c = fold(c);
    return folded;
}

void qar_c::free_s::operator()(void* p) const { std::free(p); }

qar_c::qar_c(const char* file_name_)
    : owned_name_s{file_name_}, illfile_c(file_name.c_str()), error_c(module_qar, file_name.c_str())
{
    const int64_t file_length = seek(0, from_end);
    seek(0, from_start);
    unsigned char header[qar_header_size];
    illfile_c::read(header, sizeof header);

    if (std::memcmp(header, "QAR4", 4) != 0)
        fatal("Not a QAR file!");
    if (read_le32(header + 4) > file_length)
        fatal("Unexpected end of file!");
    const uint32_t directory_size = read_le32(header + 8);
    entry_count = read_le32(header + 12);
    if (directory_size == 0 || entry_count == 0)
        fatal("Empty archive!");
    // A directory that runs past the end of the file is damage, not a size to try to allocate.
    if (qar_header_size + uint64_t(directory_size) > uint64_t(file_length))
        fatal("Invalid archive!");

    directory.reset(static_cast<unsigned char*>(std::malloc(directory_size)));
    if (!directory)
        fatal("Out of memory!");
    illfile_c::read(directory.get(), directory_size);
    check_directory(directory_size, uint64_t(file_length));
    index_directory();

    previous_access = set_current_access(this);
}

qar_c::~qar_c() { set_current_access(previous_access); }

// Every entry must lie within the directory with its name terminated there, and every member
// within the file, so that lookups and reads never leave their buffers.
void qar_c::check_directory(uint32_t directory_size, uint64_t file_length) const
{
    uint32_t at = 0;
    for (uint32_t i = 0; i < entry_count; ++i) {
        const uint32_t left = directory_size - at;
        if (left < qar_entry_header_size + 1)
            fatal("Invalid archive!");
        const qar_entry_s entry = entry_at(directory.get() + at);
        if (entry.entry_size < qar_entry_header_size + 1 || entry.entry_size > left ||
            !std::memchr(entry.name, 0, entry.entry_size - qar_entry_header_size))
            fatal("Invalid archive!");
        if (uint64_t(entry.offset) + entry.packed_size > file_length)
            fatal("Invalid archive!");
        if (entry.packed_size != entry.size && entry.size > entry.packed_size * largest_inflate_ratio)
            fatal("Invalid archive!");
        at += entry.entry_size;
    }
}

void qar_c::index_directory()
{
    const error_c context(module_qar, file_name.c_str(), error_oom_context);
    entries_by_name.reserve(entry_count);
    uint32_t at = 0;
    for_each_entry([&](const qar_entry_s& entry) {
        entries_by_name.emplace(entry.name, at);
        at += entry.entry_size;
        return true;
    });
}

qar_entry_s qar_c::entry_at(const unsigned char* at)
{
    return {read_le32(at), read_le32(at + 4), read_le32(at + 8), read_le32(at + 12),
            reinterpret_cast<const char*>(at + qar_entry_header_size)};
}

qar_entry_s qar_c::find(const char* name) const
{
    const auto filed = entries_by_name.find(name);
    if (filed == entries_by_name.end())
        fatal(name, "File does not exist!");
    const qar_entry_s found = entry_at(directory.get() + filed->second);
    // Sizes travel as signed 32-bit values; a larger member cannot be loaded whole.
    if (found.size > uint32_t(INT32_MAX))
        fatal(found.name, "File too large!");
    return found;
}

int32_t qar_c::size(const char* name) { return int32_t(find(name).size); }

std::string qar_c::identity(const char* name)
{
    const auto filed = entries_by_name.find(name);
    if (filed == entries_by_name.end())
        return folded_member_name(name);
    return entry_at(directory.get() + filed->second).name;
}

int32_t qar_c::read(const char* name, void* buffer, int32_t capacity)
{
    const qar_entry_s member = find(name);
    if (capacity < 0 || uint32_t(capacity) < member.size)
        fatal(member.name, "Out of buffer!");
    seek(member.offset, from_start);
    if (member.packed_size == member.size)
        illfile_c::read(buffer, member.size);
    else
        inflate_member(member, buffer);
    return int32_t(member.size);
}

// Inflates straight into the caller's buffer, feeding the packed bytes a chunk at a time.
void qar_c::inflate_member(const qar_entry_s& member, void* buffer)
{
    const uint32_t chunk_capacity = member.packed_size < qar_chunk_size ? member.packed_size : qar_chunk_size;
    const std::unique_ptr<unsigned char, free_s> chunk(
        static_cast<unsigned char*>(std::malloc(chunk_capacity ? chunk_capacity : 1)));
    if (!chunk)
        fatal(member.name, "Out of memory!");

    inflate_stream_c inflater;
    if (inflater.start() != Z_OK)
        fatal(member.name, "Out of memory!");
    z_stream& stream = inflater.stream;
    stream.next_out = static_cast<Bytef*>(buffer);
    stream.avail_out = member.size;

    uint32_t remaining = member.packed_size;
    bool ended = false;
    while (remaining > 0) {
        const uint32_t step = remaining < qar_chunk_size ? remaining : qar_chunk_size;
        illfile_c::read(chunk.get(), step);
        stream.next_in = chunk.get();
        stream.avail_in = step;
        const int result = inflate(&stream, Z_NO_FLUSH);
        ended = result == Z_STREAM_END;
        if (ended)
            break;
        if (result == Z_MEM_ERROR) {
            inflater.end();
            fatal(member.name, "Out of memory!");
        }
        if (result != Z_OK) {
            inflater.end();
            fatal("Invalid archive!");
        }
        remaining -= step;
    }
    const uLong consumed = stream.total_in;
    const uLong produced = stream.total_out;
    // A stream cut before its end has lost its checksum, and with it the proof that the bytes are sound.
    if (inflater.end() != Z_OK || !ended || consumed != member.packed_size || produced != member.size)
        fatal("Invalid archive!");
}
