// Message boxes for reports, through SDL. Needs no initialised video subsystem.
#pragma once

#include "core/error.h"

class sdl_message_box_c : public report_window_i {
public:
    bool show_box(bool is_error, const char* caption, const char* body) override;
};
