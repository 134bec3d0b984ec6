/*
 * Checks the order in which a scene's objects and lights get updated: an item has to come after
 * its parent, its target and its dependency. The helper struct owns one list of each kind, and a
 * test first makes the items, then links them, then asks for the order, since links are looked up
 * by name among the items already made. Valid graphs are compared as a string of names or pair by
 * pair; graphs with a cycle have to end in a fatal report that names one particular item.
 */
#include "scene/light.h"
#include "scene/object.h"
#include "scene/update_order.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// An object that must follow another one, as a mesh follows its morph target.
class dependent_object_c : public object_c {
public:
    explicit dependent_object_c(const char* name) : object_c(name) {}
    // Answers with whatever `after` holds at the time of the call, so objects can be linked once
    // they all exist; null, the initial value, means no dependency.
    transformation_c* dependency() const override { return after; }
    transformation_c* after = nullptr;
};

struct scene_items_s {
    dl_list_c<object_c> objects;
    dl_list_c<light_c> lights;

    dependent_object_c& object(const char* name)
    {
        auto* made = new dependent_object_c(name);
        objects.append(made);
        return *made;
    }
    light_c& light(const char* name)
    {
        auto* made = new light_c(name);
        lights.append(made);
        return *made;
    }
    // Objects are searched before lights, so an object wins if both lists carry the name. The name
    // must be on one of the lists, because the second result is dereferenced as it is.
    transformation_c& find(const std::string& name)
    {
        if (object_c* found = objects.find(name.c_str()))
            return *found;
        return *lights.find(name.c_str());
    }
    std::vector<transformation_c*> order()
    {
        // build_update_order gets a bare pointer to write through, so the array has its full size,
        // one slot per item of both lists, before the call.
        std::vector<transformation_c*> out(size_t(objects.count() + lights.count()));
        build_update_order(objects, lights, out.data());
        return out;
    }
    std::string names()
    {
        std::string text;
        for (transformation_c* item : order()) {
            // The order mixes both kinds behind one base pointer; a null result of this cast means
            // the item is a light.
            const object_c* as_object = dynamic_cast<object_c*>(item);
            text += as_object ? as_object->name.c_str() : dynamic_cast<light_c*>(item)->name.c_str();
        }
        return text;
    }
};

// Links of a case: "Ap B" = A's parent is B, "At B" its target, "Ad B" its dependency.
struct link_s {
    char from;
    char kind;
    char to;
};

// Any kind other than 'p' and 't' counts as a dependency. That one needs an object as its start:
// for a light the reference cast would throw std::bad_cast.
void link(scene_items_s& items, const link_s& l)
{
    transformation_c& from = items.find(std::string(1, l.from));
    transformation_c& to = items.find(std::string(1, l.to));
    if (l.kind == 'p')
        from.parent = &to;
    else if (l.kind == 't')
        from.target = &to;
    else
        dynamic_cast<dependent_object_c&>(from).after = &to;
}

}  // namespace

TEST(update_order, every_item_follows_what_it_depends_on)
{
    struct case_s {
        const char* what;
        const char* objects;
        const char* lights;
        std::vector<link_s> links;
        const char* expected;
    };
    // Only items that come too early move, the rest keep their list order with lights after
    // objects. With A's parent B and target D in "ABCD", A has to wait for the later of the two,
    // which gives "BCDA".
    const case_s cases[] = {
        {"nothing to move", "ABC", "L", {}, "ABCL"},
        {"before its parent", "ABC", "", {{'A', 'p', 'C'}}, "BCA"},
        {"before its parent and its target", "ABCD", "", {{'A', 'p', 'B'}, {'A', 't', 'D'}}, "BCDA"},
        {"before its dependency", "ABC", "", {{'A', 'd', 'B'}}, "BAC"},
        {"a chain listed backwards", "ABCD", "", {{'A', 'p', 'B'}, {'B', 'p', 'C'}, {'C', 'p', 'D'}}, "DCBA"},
        {"an object hanging below a light", "AB", "L", {{'A', 'p', 'L'}}, "BLA"},
        {"a light aimed at an object stays after it", "AB", "L", {{'L', 't', 'A'}}, "ABL"},
        {"one item", "A", "", {}, "A"},
    };
    for (const case_s& c : cases) {
        scene_items_s items;
        for (const char* name = c.objects; *name; ++name)
            items.object(std::string(1, *name).c_str());
        for (const char* name = c.lights; *name; ++name)
            items.light(std::string(1, *name).c_str());
        for (const link_s& l : c.links)
            link(items, l);
        EXPECT_EQ(items.names(), c.expected) << c.what;
    }
    scene_items_s empty;
    EXPECT_EQ(empty.names(), "");
}

TEST(update_order, random_hierarchies_come_out_in_a_valid_order)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        scene_items_s items;
        std::vector<dependent_object_c*> made;
        for (int i = 0; i < 60; ++i)
            made.push_back(&items.object(std::to_string(i).c_str()));
        // Links only to items made earlier keep the graph free of cycles; the list order is shuffled.
        for (size_t i = 1; i < made.size(); ++i) {
            std::uniform_int_distribution<size_t> earlier(0, i - 1);
            if (random() % 2)
                made[i]->parent = made[earlier(random)];
            if (random() % 4 == 0)
                made[i]->target = made[earlier(random)];
            if (random() % 8 == 0)
                made[i]->after = made[earlier(random)];
        }
        std::vector<dependent_object_c*> listed = made;
        std::shuffle(listed.begin(), listed.end(), random);
        // Only the list order changes here: the same objects are appended again below, so the
        // links between them stay valid.
        for (dependent_object_c* object : made)
            items.objects.unlink(object);
        for (dependent_object_c* object : listed)
            items.objects.append(object);
        const std::vector<transformation_c*> order = items.order();
        for (size_t i = 0; i < order.size(); ++i) {
            // The cast needs no check because this scene has no lights and each object was made as
            // a dependent_object_c.
            const auto* item = static_cast<dependent_object_c*>(order[i]);
            for (size_t j = i + 1; j < order.size(); ++j) {
                // Nothing placed later may be something this item waits for. An unset link is null
                // and so matches no item in the order.
                EXPECT_NE(order[j], item->parent);
                EXPECT_NE(order[j], item->target);
                EXPECT_NE(order[j], item->after);
            }
        }
    }
}

TEST(update_order, a_cycle_is_reported_where_it_closes)
{
    struct case_s {
        const char* what;
        std::vector<link_s> links;
        const char* closes_at;
    };
    // The named item is the one the walk comes back to, not the one it began with: A waits for C,
    // C for B and B for C again, so C is reported though A is first in the list.
    const case_s cases[] = {
        {"two parents of each other", {{'A', 'p', 'B'}, {'B', 'p', 'A'}}, "A"},
        {"its own parent", {{'B', 'p', 'B'}}, "B"},
        {"a target that hangs below its aimer", {{'C', 't', 'L'}, {'L', 'p', 'C'}}, "C"},
        {"through a dependency", {{'A', 'p', 'C'}, {'C', 'd', 'B'}, {'B', 't', 'C'}}, "C"},
    };
    for (const case_s& c : cases) {
        scene_items_s items;
        for (const char* name : {"A", "B", "C"})
            items.object(name);
        items.light("L");
        for (const link_s& l : c.links)
            link(items, l);
        EXPECT_FATAL(items.order(), "Z3N", c.closes_at, "Circular dependency!");
    }
}

TEST(update_order, a_very_long_chain_neither_overflows_the_stack_nor_hangs)
{
    scene_items_s items;
    constexpr int count = 200000;
    std::vector<dependent_object_c*> made;
    for (int i = 0; i < count; ++i)
        made.push_back(&items.object(i == 0 ? "First" : "item"));
    // Each item waits for the next one, and the last closes the ring through its target, so one
    // walk has to pass all 200000 items before it returns to the start. A nested call per item
    // would go just as deep. Only item 0 is called "First", so the report shows where the ring
    // closed.
    for (int i = 0; i + 1 < count; ++i)
        made[i]->parent = made[i + 1];
    made.back()->target = made.front();
    EXPECT_FATAL(items.order(), "Z3N", "First", "Circular dependency!");
}

TEST(update_order, a_lone_item_that_is_its_own_parent_is_reported_too)
{
    scene_items_s items;
    light_c& light = items.light("Alone");
    light.parent = &light;
    EXPECT_FATAL(items.order(), "Z3N", "Alone", "Circular dependency!");
}
