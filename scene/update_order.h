// The order in which a scene's transformations run each frame: every item after its parent, its target
// and its dependency whenever those are among them.
#pragma once

#include "core/dl_list.h"

#include <cstdint>

class light_c;
class object_c;
class transformation_c;

// Writes the objects in list order followed by the lights in list order to `out` (room for both
// counts), then reorders them so that each item comes after the items it depends on; items that depend
// on nothing keep their relative order. A cycle among parents, targets and dependencies is the fatal
// "Circular dependency!" (module "Z3N") naming the item where the cycle closes; an item that depends on
// itself is such a cycle.
void build_update_order(const dl_list_c<object_c>& objects, const dl_list_c<light_c>& lights, transformation_c** out);
