// The module tag of kesto-convert's own reports.
#pragma once

inline constexpr const char* convert_module = "CONVERT";
