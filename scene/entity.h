// The channels with the links that place an item: the parent it hangs below and the target it aims at.
#pragma once

#include "scene/track.h"

class transformation_c;

class entity_c : public track_c {
public:
    // Neither is owned. Objects ignore their target when transforming; it still counts for the update order.
    transformation_c* parent = nullptr;
    transformation_c* target = nullptr;
};
