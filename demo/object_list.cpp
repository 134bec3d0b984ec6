/*
 * Routes dotted commands to the objects of a list and runs whole-list work such as frames, removal
 * and dumps. Forwarding strips one name from the front of a command and hands the remainder to the
 * object found under it.
 */
#include "demo/object_list.h"

#include "core/error.h"
#include "demo/getcommand.h"

#include <cstring>

// "A.B.c" gives head "A" and rest "B.c". The rest points into `text` and is not copied, so `text`
// must outlive this object.
dotted_name_c::dotted_name_c(const char* text)
{
    const char* dot = std::strchr(text, '.');
    const size_t length = dot ? static_cast<size_t>(dot - text) : std::strlen(text);
    const size_t kept = length < head_capacity ? length : head_capacity - 1;
    std::memcpy(head, text, kept);
    head[kept] = '\0';
    rest = dot ? dot + 1 : nullptr;
}

bool object_list_c::forward(demo_c& demo, const char* command, const getcommand_c& params) const
{
    const dotted_name_c dotted(command);
    if (!dotted.rest)
        return false;
    demo_object_c* object = find(dotted.head);
    if (!object)
        fatal("DEMO", dotted.head, "Object not found!");
    object->command(demo, dotted.rest, params);
    return true;
}

void object_list_c::remove(const getcommand_c& params)
{
    const char* name = params.get_string(1);
    demo_object_c* object = find(name);
    if (!object)
        fatal("DEMO", name, "Object not found!");
    // Unlinked first, while the object still exists, so that the list never holds a destroyed one.
    unlink(object);
    delete object;
}

bool object_list_c::frame(float time) const
{
    bool running = false;
    // The call stands left of the ||, so an object still gets its frame after an earlier one
    // returned true.
    for (demo_object_c& object : *this)
        running = object.frame(time) || running;
    return running;
}

bool object_list_c::advance(float time) const
{
    bool running = false;
    for (demo_object_c& object : *this)
        running = object.advance(time) || running;
    return running;
}

size_t object_list_c::memory_used() const
{
    size_t bytes = 0;
    for (const demo_object_c& object : *this)
        bytes += object.memory_used();
    return bytes;
}

void object_list_c::dump_each(std::ostream& out) const
{
    for (const demo_object_c& object : *this) {
        out << '\n';
        object.dump(out);
    }
}
