// Small object and event types and a hand-set clock that drive the demo runtime in tests and fuzz
// targets. They never enter the engine's own type table: a test hands `test_object_types` to its demo.
//
//   AddObject NAME TEST_BOX [MEMORY=bytes]    a container with events; children TEST_BOX, TEST_OWNER
//   AddObject NAME TEST_OWNER [MEMORY=bytes]  an object that only owns events
//   AddObject NAME TEST_PLAIN                 an object with the defaults of the contract; never runs
//   OWNER.AddEvent NAME RUN [END=s] [MEMORY=bytes]   runs while less than END seconds have passed
//                                                     since it was added (END 0: finishes at once)
#pragma once

#include "demo/clock.h"
#include "demo/container_object.h"
#include "demo/demo.h"
#include "demo/event_owner.h"
#include "demo/getcommand.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// What the test types did, in order: "create Box", "frame Box 1.5", "update Run 1.5", "destroy Run".
inline std::vector<std::string> test_log;

template <typename... Parts> void log_test_call(const Parts&... parts)
{
    std::ostringstream line;
    ((line << parts << ' '), ...);
    std::string text = line.str();
    text.pop_back();
    test_log.push_back(text);
}

// Starts at 0 and moves only when a test sets `ms`, or by `step` after every read.
class fake_clock_c : public clock_i {
public:
    uint32_t milliseconds() override
    {
        ++reads;
        const uint32_t now = ms;
        ms += step;
        return now;
    }

    uint32_t ms = 0;
    uint32_t step = 0;
    unsigned reads = 0;
};

class test_event_c : public demo_object_c::demo_event_c {
public:
    test_event_c(const char* name, float created, const getcommand_c& params)
        : demo_event_c(name, created), end(params.get_float("END", 0.0f)), memory(params.get_int("MEMORY", 0))
    {
        log_test_call("create", this->name.c_str(), "at", created);
    }
    ~test_event_c() override { log_test_call("destroy", name.c_str()); }

    bool update(float time) override
    {
        log_test_call("update", name.c_str(), time);
        return time - created < end;
    }
    size_t memory_used() const override { return static_cast<size_t>(memory); }
    void dump(std::ostream& out) const override
    {
        out << "TEST.RUN Event \"" << name.c_str() << "\"\nRelative End Time: " << end << '\n';
    }

private:
    float end;
    int32_t memory;
};

// The part both test objects share: events of type RUN, a log of what happens, a memory figure.
template <typename Base> class test_object_c : public event_owner_c<Base> {
public:
    test_object_c(const char* name, const char* kind_, const getcommand_c& params)
        : event_owner_c<Base>(name), kind(kind_), memory(params.get_int("MEMORY", 0))
    {
        log_test_call("create", this->name.c_str());
    }
    // Events first, then children (last created first), then the object itself, as real owners do.
    ~test_object_c() override
    {
        this->events.destroy_all();
        if constexpr (std::derived_from<Base, container_object_c>)
            this->objects.destroy_all();
        log_test_call("destroy", this->name.c_str());
    }

    bool frame(float time) override
    {
        log_test_call("frame", this->name.c_str(), time);
        return event_owner_c<Base>::frame(time);
    }
    size_t memory_used() const override { return static_cast<size_t>(memory) + event_owner_c<Base>::memory_used(); }
    void dump(std::ostream& out) const override
    {
        out << kind << " Object \"" << this->name.c_str() << "\" (" << kilobytes(memory_used()) << " kb)\n";
        if constexpr (std::derived_from<Base, container_object_c>) {
            out << "Objects: " << this->objects.count() << '\n';
            this->objects.dump_each(out);
        }
        out << "Events: " << this->events.count() << '\n';
        this->events.dump_each(out);
    }

protected:
    std::unique_ptr<demo_object_c::demo_event_c> create_event(demo_c& demo, const char* name, const char* type,
                                                              const getcommand_c& params) override
    {
        if (equal_nocase(type, "RUN"))
            return std::make_unique<test_event_c>(name, demo.now(), params);
        return nullptr;
    }

private:
    const char* kind;
    int32_t memory;
};

class test_owner_c : public test_object_c<demo_object_c> {
public:
    test_owner_c(const char* name, const getcommand_c& params) : test_object_c(name, "TEST_OWNER", params) {}
};

class test_box_c : public test_object_c<container_object_c> {
public:
    test_box_c(const char* name, const getcommand_c& params) : test_object_c(name, "TEST_BOX", params) {}

protected:
    std::unique_ptr<demo_object_c> create_child(demo_c&, const char* name, const char* type,
                                                const getcommand_c& params) override
    {
        if (equal_nocase(type, "TEST_BOX"))
            return std::make_unique<test_box_c>(name, params);
        if (equal_nocase(type, "TEST_OWNER"))
            return std::make_unique<test_owner_c>(name, params);
        return nullptr;
    }
};

class test_plain_c : public demo_object_c {
public:
    test_plain_c(const char* name, const getcommand_c&) : demo_object_c(name) { log_test_call("create", name); }
    ~test_plain_c() override { log_test_call("destroy", name.c_str()); }
    bool frame(float time) override
    {
        log_test_call("frame", name.c_str(), time);
        return false;
    }
};

template <typename T>
std::unique_ptr<demo_object_c> make_test_object(demo_c&, const char* name, const getcommand_c& params)
{
    return std::make_unique<T>(name, params);
}

inline const object_type_s test_object_types[] = {
    {"TEST_BOX", make_test_object<test_box_c>},
    {"TEST_OWNER", make_test_object<test_owner_c>},
    {"TEST_PLAIN", make_test_object<test_plain_c>},
};
