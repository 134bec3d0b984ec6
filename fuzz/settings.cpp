// The settings file parser on arbitrary text: whatever it keeps, it writes back in a form that
// reads back the same, and the store's reads never fail in any other way than returning false.
#include "core/reg_document.h"
#include "core/registry.h"

#include <string>

namespace {

class text_file_c : public settings_file_i {
public:
    explicit text_file_c(std::string text_) : text(std::move(text_)) {}
    std::string read() override { return text; }
    bool update(const std::function<std::string(const std::string&)>& change) override
    {
        text = change(text);
        return true;
    }
    std::string text;
};

const char* const key_path = "Software\\Brannix\\Kesto Demo";

bool same_value(const reg_document_c::value_s& a, const reg_document_c::value_s& b)
{
    return a.kind == b.kind && a.dword == b.dword && a.data == b.data;
}

// Every value that was parsed before a write is still there after it, unless the write replaced it.
bool kept_through_write(const reg_document_c& before, const reg_document_c& after)
{
    const reg_document_c::key_s* written = after.find_key(std::string("HKEY_CURRENT_USER\\") + key_path);
    for (const reg_document_c::key_s& key : before.keys) {
        const reg_document_c::key_s* now = after.find_key(key.path);
        if (!now)
            return false;
        for (const reg_document_c::value_s& value : key.values) {
            const reg_document_c::value_s* kept = now->find(value.name);
            const bool replaced = now == written && (kept == now->find("Width") || kept == now->find("Name"));
            if (!kept || (!replaced && !same_value(*kept, value)))
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const reg_document_c parsed = reg_document_c::parse(text);
    const std::string once = parsed.format();
    if (reg_document_c::parse(once).format() != once)
        __builtin_trap();

    text_file_c file(text);
    const iregistry_c reader(file, key_path);
    uint32_t number;
    std::string string;
    reader.read_dword("Width", number);
    reader.read_string("Name", string, 16);

    oregistry_c writer(file, key_path);
    writer.write_dword("Width", 640);
    writer.write_string("Name", "text with \\ and \"");
    const reg_document_c rewritten = reg_document_c::parse(file.text);
    if (rewritten.format() != file.text || !kept_through_write(parsed, rewritten))
        __builtin_trap();
    return 0;
}
