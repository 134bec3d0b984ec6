/*
 * Routes each command in a fixed order: first to the children, then to the container's own two
 * commands, and last to the base class. Frame, advance and memory calls pass straight to the child
 * list.
 */
#include "demo/container_object.h"

#include "core/error.h"
#include "demo/getcommand.h"

container_object_c::container_object_c(const char* given_name) : demo_object_c(given_name) {}

demo_object_c* container_object_c::find_child(const char* child_name) { return objects.find(child_name); }

void container_object_c::command(demo_c& demo, const char* command, const getcommand_c& params)
{
    if (objects.forward(demo, command, params))
        return;
    if (equal_nocase(command, "AddObject")) {
        const char* child_name = params.get_string(1);
        const char* type = params.get_string(2);
        std::unique_ptr<demo_object_c> child = create_child(demo, child_name, type, params);
        if (!child)
            fatal("DEMO", type, "Unknown object type!");
        // The list takes over ownership here. Until this point the child is not in it, so
        // find_child cannot find it while create_child runs.
        objects.append(child.release());
    } else if (equal_nocase(command, "RemoveObject")) {
        objects.remove(params);
    } else {
        demo_object_c::command(demo, command, params);
    }
}

bool container_object_c::frame(float time) { return objects.frame(time); }

bool container_object_c::advance(float time) { return objects.advance(time); }

size_t container_object_c::memory_used() const { return objects.memory_used(); }
