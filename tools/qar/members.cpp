/*
 * Holds what the archive commands need to handle members: checking and splitting names, choosing
 * which entries count, and reading contents piece by piece. A caller that writes files gets its
 * list from reachable_entries, tests each name with member_name_fault and then splits it into path
 * parts. Reading passes each piece to a callback as it is produced, so damage may come to light
 * after some pieces were delivered, and the caller must be ready to discard them.
 */
#include "tools/qar/members.h"

#include "core/error.h"
#include "core/module_tags.h"
#include "fshell/push_dir.h"

#include <zlib.h>

#include <unordered_set>
#include <vector>

const char* member_name_fault(const std::string& name)
{
    // The empty name has to be ruled out first, as back() and front() need a character. The result
    // is null for an acceptable name, otherwise a message that needs no freeing.
    if (name.empty() || is_separator(name.back()))
        return "Member name is no file name!";
    if (is_separator(name.front()))
        return "Member name starts with a separator!";
    const char first = name.front();
    if (name.size() > 1 && name[1] == ':' && ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')))
        return "Member name starts with a drive letter!";
    // Whole parts are compared, so `a/../b` is refused while `a..b` passes.
    for (const std::string& part : split_member_name(name))
        if (part == "..")
            return "Member name leads out of the directory!";
    return nullptr;
}

std::vector<std::string> split_member_name(const std::string& name)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name) {
        if (!is_separator(c)) {
            part += c;
        } else if (!part.empty()) {
            // Pushed only when not empty, so separators in a row count as one: `a//b` gives `a`
            // and `b`.
            parts.push_back(part);
            part.clear();
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::vector<qar_entry_s> reachable_entries(const qar_c& archive)
{
    std::vector<qar_entry_s> reachable;
    std::unordered_set<std::string> seen;
    archive.for_each_entry([&](const qar_entry_s& entry) {
        // Names are compared in folded form and the first entry wins. The list keeps the archive's
        // order and the names as they were stored.
        if (seen.insert(folded_member_name(entry.name)).second)
            reachable.push_back(entry);
        else
            warning(module_qar, entry.name, "Later member of the same name skipped!");
        return true;
    });
    return reachable;
}

namespace {

// Ends the inflate stream however the read ends, so that a fatal report leaks nothing.
class inflater_c {
public:
    // `stream` is zeroed by its initializer before this runs, which makes zlib use its own
    // allocator. The 15 asks for the largest window and a zlib header.
    inflater_c() { started = inflateInit2(&stream, 15) == Z_OK; }
    ~inflater_c()
    {
        if (started)
            inflateEnd(&stream);
    }
    // A copy would call inflateEnd a second time on the same state.
    inflater_c(const inflater_c&) = delete;
    inflater_c& operator=(const inflater_c&) = delete;

    z_stream stream{};
    bool started;
};

}  // namespace

// The bytes given to `take` are valid during that call only, because the buffers are reused for
// the next piece.
void read_member_in_pieces(qar_c& archive, const char* archive_name, const qar_entry_s& member,
                           const std::function<void(const unsigned char*, size_t)>& take)
{
    // What the engine's reader refuses (a member too large for it to load) is refused here too.
    archive.size(member.name);
    illfile_c file(archive_name);
    file.seek(member.offset, llfile_c::from_start);
    std::vector<unsigned char> packed(member.packed_size < qar_chunk_size ? member.packed_size : qar_chunk_size);
    uint32_t remaining = member.packed_size;
    const auto read_packed = [&] {
        const uint32_t step = remaining < qar_chunk_size ? remaining : qar_chunk_size;
        file.read(packed.data(), step);
        remaining -= step;
        return step;
    };
    // Equal sizes mark a member stored unpacked. An empty one returns here without a call of
    // `take`.
    if (member.packed_size == member.size) {
        while (remaining > 0) {
            const uint32_t step = read_packed();
            take(packed.data(), step);
        }
        return;
    }

    inflater_c inflater;
    if (!inflater.started)
        fatal(module_qar, member.name, "Out of memory!");
    z_stream& stream = inflater.stream;
    std::vector<unsigned char> out(qar_chunk_size);
    for (int result = Z_OK; result != Z_STREAM_END;) {
        if (stream.avail_in == 0) {
            // The packed bytes ran out before the stream's end, so the member is cut short.
            if (remaining == 0)
                fatal(module_qar, member.name, "Invalid archive!");
            stream.avail_in = read_packed();
            stream.next_in = packed.data();
        }
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR)
            fatal(module_qar, member.name, "Out of memory!");
        // Z_BUF_ERROR with no input left just means that more must be read. With input left and a
        // fresh output buffer, it means no progress is possible, and the loop would never end.
        const bool stuck = result == Z_BUF_ERROR && stream.avail_in > 0;
        if ((result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) || stuck ||
            stream.total_out > member.size)
            fatal(module_qar, member.name, "Invalid archive!");
        // Reached only after the total was checked, so `take` never gets more than `member.size`
        // bytes altogether.
        const size_t produced = out.size() - stream.avail_out;
        if (produced > 0)
            take(out.data(), produced);
    }
    // Catches a stream that ends early: with a packed size of 100 and an end after 90 bytes,
    // total_in is 90 and the member is refused.
    if (stream.total_in != member.packed_size || stream.total_out != member.size)
        fatal(module_qar, member.name, "Invalid archive!");
}
