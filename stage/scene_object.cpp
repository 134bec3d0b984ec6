/*
 * Puts a loaded scene on the demo's timeline: making the object reads the scene file, and the PLAY
 * events it creates then draw that one scene. The events hold plain references to the scene and
 * the renderer, so both have to outlive them. An event turns demo time into scene time in the same
 * way for drawing and for advancing, and returns false once it has passed its end.
 */
#include "stage/scene_object.h"

#include "demo/demo.h"
#include "stage/stage_loader.h"

scene_object_c::scene_object_c(const char* given_name, const char* file, renderer_c& renderer_)
    : event_owner_c(given_name), renderer(renderer_), scene(std::make_unique<scene_c>(file))
{
    include(*scene, file, renderer);
}

// The events go first by hand: `scene` is a member of this class and would otherwise be destroyed
// before the inherited event list, whose events still refer to it.
scene_object_c::~scene_object_c() { events.destroy_all(); }

size_t scene_object_c::memory_used() const { return scene->memory_size() + event_owner_c::memory_used(); }

void scene_object_c::dump(std::ostream& out) const
{
    out << "RENDERER.SCENE Object \"" << name.c_str() << "\" (" << kilobytes(memory_used())
        << " kb)\nEvents: " << events.count() << "\n";
    events.dump_each(out);
}

std::unique_ptr<demo_object_c::demo_event_c> scene_object_c::create_event(demo_c& demo, const char* event_name,
                                                                          const char* type, const getcommand_c& params)
{
    if (!equal_nocase(type, "PLAY"))
        return nullptr;
    return std::make_unique<play_event_c>(event_name, demo.now(), renderer, *scene, params.get_float("START", 0.0f),
                                          params.get_float("END", 0.0f));
}

scene_object_c::play_event_c::play_event_c(const char* given_name, float created_, renderer_c& renderer_,
                                           scene_c& scene_, float relative_start_, float relative_end_)
    : demo_event_c(given_name, created_), renderer(renderer_), scene(scene_), relative_start(relative_start_),
      relative_end(relative_end_)
{
}

bool scene_object_c::play_event_c::update(float time)
{
    // Created at 10 with START=5 and END=8, the event is at scene time 7 when the demo is at 12;
    // at 13.5 it would be at 8.5, so it draws 8 and finishes.
    const float scene_time = time - created + relative_start;
    if (relative_end != 0.0f && scene_time > relative_end) {
        scene.render(renderer, nullptr, relative_end);
        return false;
    }
    return scene.render(renderer, nullptr, scene_time);
}

bool scene_object_c::play_event_c::advance(float time)
{
    // Has to stay in step with update, or an advanced event would end at another moment than a
    // drawn one.
    const float scene_time = time - created + relative_start;
    if (relative_end != 0.0f && scene_time > relative_end) {
        scene.advance(renderer, nullptr, relative_end);
        return false;
    }
    return scene.advance(renderer, nullptr, scene_time);
}

void scene_object_c::play_event_c::dump(std::ostream& out) const
{
    out << "RENDERER.SCENE.PLAY Event \"" << name.c_str() << "\"\nRelative Start Time: " << relative_start
        << "\nRelative End Time: " << (relative_end != 0.0f ? relative_end : scene.duration()) << "\n";
}

std::unique_ptr<demo_object_c> make_scene_object(gl_renderer_object_c& owner, demo_c&, const char* name,
                                                 const getcommand_c& params)
{
    return std::make_unique<scene_object_c>(name, params.get_string(3), *owner.renderer);
}
