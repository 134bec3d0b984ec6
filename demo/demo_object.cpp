/*
 * Supplies the defaults a concrete object or event falls back on: no children, no bytes held, an
 * empty dump, and a fatal report for any command.
 */
#include "demo/demo_object.h"

#include "core/error.h"
#include "core/module_tags.h"

demo_object_c::demo_object_c(const char* given_name) : virtual_dl_item_c(given_name) {}

demo_object_c::~demo_object_c() = default;

demo_object_c* demo_object_c::find_child(const char*) { return nullptr; }

void demo_object_c::command(demo_c&, const char* command, const getcommand_c&)
{
    // event_owner_c hands words it does not know to its base, so over demo_object_c a misspelt
    // "AddEvnt" stops here.
    fatal(module_demo, command, "Unknown command!");
}

size_t demo_object_c::memory_used() const { return 0; }

void demo_object_c::dump(std::ostream&) const {}

demo_object_c::demo_event_c::demo_event_c(const char* given_name, float created_)
    : virtual_dl_item_c(given_name), created(created_)
{
}

demo_object_c::demo_event_c::~demo_event_c() = default;

size_t demo_object_c::demo_event_c::memory_used() const { return 0; }

void demo_object_c::demo_event_c::dump(std::ostream&) const {}
