// A demo object that owns child objects: it forwards dotted commands to them, adds them by type word
// ("AddObject") and removes them by name ("RemoveObject"). A concrete container only says which
// child types it makes.
#pragma once

#include "demo/object_list.h"

#include <memory>

class container_object_c : public demo_object_c {
public:
    explicit container_object_c(const char* name);

    demo_object_c* find_child(const char* name) override;
    void command(demo_c& demo, const char* command, const getcommand_c& params) override;
    // Every child's frame in creation order; true if any child still runs.
    bool frame(float time) override;
    bool advance(float time) override;
    // The children's bytes.
    size_t memory_used() const override;

protected:
    // Makes the child that "AddObject NAME TYPE ..." asks for; none when this container has no type of
    // that word (compare it with equal_nocase). `params` is the whole command, for the type's own values.
    virtual std::unique_ptr<demo_object_c> create_child(demo_c& demo, const char* name, const char* type,
                                                        const getcommand_c& params) = 0;

    // Children, in creation order. A container that owns resources its children use destroys the
    // children first in its own destructor (objects.destroy_all()), so that they never outlive them.
    object_list_c objects;
};
