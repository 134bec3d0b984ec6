// The per-user file the settings store keeps its keys in. The platform layer provides it; the
// engine only knows this interface, so tests and tools can give it any file.
#pragma once

#include <functional>
#include <string>

class settings_file_i {
public:
    virtual ~settings_file_i() = default;

    // The file's whole text; empty when there is none or it cannot be read.
    virtual std::string read() = 0;

    // Replaces the file's text by what `change` makes of the text it holds at that moment, as one
    // step that no other writer, in this process or another, can come between; a reader sees the
    // old text or the new, never a mix. False when the file cannot be written.
    virtual bool update(const std::function<std::string(const std::string&)>& change) = 0;
};
