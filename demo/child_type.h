// The child types an object with children can make, as a table its program hands in: a lower folder's
// object gets children from folders above it without including them.
#pragma once

#include "core/table_words.h"
#include "demo/demo_object.h"

#include <memory>
#include <span>

class demo_c;
class getcommand_c;

template <class Owner> struct child_type_s {
    const char* word;  // the type word, compared without regard to letter case
    // Builds the child of `owner` from the whole "AddObject" command; `name` is position 1.
    std::unique_ptr<demo_object_c> (*make)(Owner& owner, demo_c& demo, const char* name, const getcommand_c& params);
};

// The child of the first type whose word is `type`; none when the table has no such type.
template <class Owner>
std::unique_ptr<demo_object_c> make_child(std::span<const child_type_s<Owner>> types, Owner& owner, demo_c& demo,
                                          const char* name, const char* type, const getcommand_c& params)
{
    const child_type_s<Owner>* known = find_word(types, type);
    return known ? known->make(owner, demo, name, params) : nullptr;
}
