// The event-owner side of a demo object: "AddEvent" makes an event by type word, "RemoveEvent"
// removes one by name, and every frame runs the events and retires those that have finished.
// `Base` is demo_object_c for an object that only owns events (its frame is its events), or
// container_object_c for one that also owns children (children run first, then the events).
// A concrete owner only says which event types it makes.
#pragma once

#include "core/error.h"
#include "core/module_tags.h"
#include "demo/container_object.h"
#include "demo/event_list.h"
#include "demo/getcommand.h"

#include <concepts>
#include <memory>

template <std::derived_from<demo_object_c> Base> class event_owner_c : public Base {
public:
    explicit event_owner_c(const char* name) : Base(name) {}

    void command(demo_c& demo, const char* command, const getcommand_c& params) override
    {
        if (equal_nocase(command, "AddEvent")) {
            const char* event_name = params.get_string(1);
            const char* type = params.get_string(2);
            std::unique_ptr<demo_object_c::demo_event_c> event = create_event(demo, event_name, type, params);
            if (!event)
                fatal(module_demo, type, "Unknown event type!");
            events.append(event.release());
        } else if (equal_nocase(command, "RemoveEvent")) {
            events.remove(params);
        } else {
            Base::command(demo, command, params);
        }
    }

    bool frame(float time) override
    {
        bool running = false;
        if constexpr (std::derived_from<Base, container_object_c>)
            running = Base::frame(time);
        return events.run(time) || running;
    }

    bool advance(float time) override
    {
        bool running = false;
        if constexpr (std::derived_from<Base, container_object_c>)
            running = Base::advance(time);
        return events.advance(time) || running;
    }

    size_t memory_used() const override { return Base::memory_used() + events.memory_used(); }

protected:
    // Makes the event that "AddEvent NAME TYPE ..." asks for, created at `demo.now()`; none when this
    // owner has no event of that word (compare it with equal_nocase).
    virtual std::unique_ptr<demo_object_c::demo_event_c> create_event(demo_c& demo, const char* name, const char* type,
                                                                      const getcommand_c& params) = 0;

    // Events, in creation order. Declared after the base's children, so they are destroyed before them;
    // an owner whose events use its own resources destroys them first (events.destroy_all()).
    event_list_c events;
};
