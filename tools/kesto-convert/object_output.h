// Where a converted object goes: it is read back by the engine's own reader first, so that nothing
// the engine refuses is written, then written beside OUT and renamed over it once whole, so that a
// failure (a full disk) leaves OUT as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes beside OUT and renames over it once whole.
void write_whole(const char* out_name, const void* bytes, size_t size);

// `in_name` names the engine's reports about the object.
void write_object(const char* in_name, const char* out_name, const std::vector<uint8_t>& object);
