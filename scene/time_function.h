// Anything an animation clock drives: given a frame number, it writes the floats it animates.
#pragma once

#include "core/dl_list.h"

class time_function_c : public virtual_dl_node_c<time_function_c> {
public:
    ~time_function_c() override = default;
    virtual void evaluate(float frame) = 0;
};
