/*
 * Runs a scene script as a stream of commands, each carried out on the scene as soon as it is
 * read. After the header check, read_scene_script looks each command word up in one table and
 * calls its entry with a reader_s, which gives access to the command's words, the scene, the
 * renderer and the loader. Because nothing is deferred, an item has to be added before a command
 * can name it. Files a script loads or includes go back through the same loader, which tracks
 * nesting. Unknown commands and missing names are fatal.
 */
#include "stage/scene_script.h"

#include "assets/mesh.h"
#include "core/error.h"
#include "core/module_tags.h"
#include "core/table_words.h"
#include "demo/script.h"
#include "fshell/push_dir.h"
#include "math/angle.h"
#include "render/image/flare_def.h"
#include "render/renderer.h"
#include "render/static_map.h"
#include "scene/envelope.h"
#include "scene/object_loader.h"
#include "scene/scene.h"
#include "stage/scene_processes.h"

#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// One script being read: the scene it fills and the command just read.
struct reader_s {
    scene_c& scene;
    // Holds the words of the current command, word 1 being the first after the command word. A
    // text that must outlast the next read_command has to be copied.
    const script_c& params;
    renderer_c& renderer;
    object_loader_i& loader;

    // Marked as not returning, which lets find hand out a reference without a null case and lets
    // item end on it without a result.
    [[noreturn]] static void missing(const char* name) { fatal(module_z3n, name, "Cannot find item!"); }

    template <typename T> T& find(const dl_list_c<T>& list, int position) const
    {
        const char* name = params.get_string(position);
        T* found = list.find(name);
        if (!found)
            missing(name);
        return *found;
    }
    object_c& object(int position) const { return find(scene.objects, position); }
    light_c& light(int position) const { return find(scene.lights, position); }
    camera_c& camera(int position) const { return find(scene.cameras, position); }
    // The object of that name, else the light.
    transformation_c* item(int position) const
    {
        // Objects are searched first, so an object hides a light of the same name. Cameras are not
        // searched, so a script cannot make one a parent or target.
        const char* name = params.get_string(position);
        if (object_c* found = scene.objects.find(name))
            return found;
        if (light_c* found = scene.lights.find(name))
            return found;
        missing(name);
    }
    // Made on first use: all zero, with its first flag set.
    fog_c& fog() const
    {
        // The first fog command creates the block, whichever it is; later ones fill in the same
        // block, so their order is free.
        if (!scene.fog) {
            scene.fog = std::make_unique<fog_c>();
            scene.fog->fog_flags = 0x01;
        }
        return *scene.fog;
    }
    bool on(int position) const { return params.get_int(position) != 0; }
    // `flag` may combine bits. ClearColorBuffer passes the colour and the stencil bit together, so
    // a ClearStencilBuffer meant to differ from it has to come later in the script.
    void set_flag(uint32_t flag, bool set) const { scene.flags = set ? scene.flags | flag : scene.flags & ~flag; }

    vec3_c offset(int position) const
    {
        vec3_c v{};
        params.get_vec3(position, &v);
        return v;
    }
    // Heading, pitch and bank given in degrees.
    rotation_s angles(int position) const
    {
        const vec3_c degrees = offset(position);
        return {degrees_to_radians(degrees.x), degrees_to_radians(degrees.y), degrees_to_radians(degrees.z)};
    }
    void turn(track_c& track, int position) const
    {
        const rotation_s by = angles(position);
        // Adds without wrapping: a heading of 350 degrees turned by 20 becomes 370, not 10, though
        // it is kept in radians.
        track.rotation.heading += by.heading;
        track.rotation.pitch += by.pitch;
        track.rotation.bank += by.bank;
    }
    // "WIDTH"/"W" and "HEIGHT"/"H" default to the whole screen; "X" and "Y" default to centred.
    void rectangle(float rect[4]) const
    {
        const float w = params.get_float("WIDTH", "W", 1.0f);
        const float h = params.get_float("HEIGHT", "H", 1.0f);
        // Sizes are fractions of the screen, read first because the centring needs them. W=0.5
        // alone gives x 0.25, y 0, width 0.5 and height 1.
        rect[0] = params.get_float("X", (1.0f - w) * 0.5f);
        rect[1] = params.get_float("Y", (1.0f - h) * 0.5f);
        rect[2] = w;
        rect[3] = h;
    }
    void add_process(dl_list_c<process_c>& list) const
    {
        const char* name = params.get_string(1);
        const char* kind = params.get_string(2);
        std::unique_ptr<process_c> process = make_process(name, kind, params, renderer, scene);
        if (!process)
            fatal(module_z3n, kind, "Unknown process!");
        list.append(process.release());
    }
    void remove_process(dl_list_c<process_c>& list) const
    {
        process_c& process = find(list, 1);
        // Unlinked before the delete, so the list is not left holding a freed process.
        list.unlink(&process);
        delete &process;
    }
};

// A removed item leaves nothing behind that points at it: links of the scene's other items and the
// animation curves that write into its floats go with it.
bool overlaps(const envelope_c& envelope, std::initializer_list<std::pair<const float*, int>> fields)
{
    // Both are half-open ranges of floats. Against nine channels starting at index 0, an envelope
    // writing three floats from index 6 overlaps (6 < 9 and 0 < 9), while one starting at index 9
    // does not (9 < 9 fails).
    for (const auto& [first, count] : fields)
        if (envelope.output < first + count && first < envelope.output + envelope.channel_count)
            return true;
    return false;
}

// Goes through the functions of each animation and deletes the envelopes that write into one of
// the given ranges. Other kinds of function stay, and so does an animation left with none.
void forget_curves(scene_c& scene, std::initializer_list<std::pair<const float*, int>> fields)
{
    for (animation_c& animation : scene.animations) {
        for (time_function_c* function = animation.time_functions.first(); function;) {
            // Taken before the delete, which would take the link to the next function with it.
            time_function_c* next = function->next();
            const auto* envelope = dynamic_cast<const envelope_c*>(function);
            if (envelope && overlaps(*envelope, fields)) {
                animation.time_functions.unlink(function);
                delete function;
            }
            function = next;
        }
    }
}

// Uses `item` only as an address to compare with, and covers parent and target of objects, lights
// and cameras as well as the morph target of meshes.
void forget_links(scene_c& scene, const transformation_c* item)
{
    const auto unlink = [item](entity_c& entity) {
        if (entity.parent == item)
            entity.parent = nullptr;
        if (entity.target == item)
            entity.target = nullptr;
    };
    for (object_c& object : scene.objects) {
        unlink(object);
        if (auto* mesh = dynamic_cast<mesh_c*>(&object); mesh && mesh->morph_target == item)
            mesh->morph_target = nullptr;
    }
    for (light_c& light : scene.lights)
        unlink(light);
    for (camera_c& camera : scene.cameras)
        unlink(camera);
}

void remove_object(scene_c& scene, object_c& object)
{
    // The order matters: out of the list first, so the passes do not visit the object itself;
    // deleted last, because its curves are found by addresses inside it.
    scene.objects.unlink(&object);
    forget_links(scene, &object);
    forget_curves(scene, {{object.channels(), 9}, {&object.morph, 1}, {&object.dissolve, 1}});
    delete &object;
}

void remove_light(scene_c& scene, light_c& light)
{
    scene.lights.unlink(&light);
    forget_links(scene, &light);
    // Besides the nine channels, the light's own animated floats are listed. A float that curves
    // can drive has to appear here, or its curve would go on writing into freed memory.
    forget_curves(scene, {{light.channels(), 9},
                          {&light.intensity, 1},
                          {&light.range, 1},
                          {&light.cone_angle, 1},
                          {&light.edge_angle, 1}});
    delete &light;
}

void remove_camera(scene_c& scene, camera_c& camera)
{
    // No links are cleared because item() finds no cameras, so no script command can have pointed
    // a parent or target at one.
    scene.cameras.unlink(&camera);
    forget_curves(scene, {{camera.channels(), 9}, {&camera.zoom, 1}});
    delete &camera;
}

using command_t = void (*)(reader_s& r);

struct command_s {
    const char* word;
    command_t run;
};

// Words are looked up here and listed by scene_script_words from the same table, so a new command
// needs just a row.
const command_s commands[] = {
    {"IncludeScene", [](reader_s& r) { r.loader.include(r.scene, r.params.get_string(1), r.renderer); }},
    {"GlobalReflectionMap",
     [](reader_s& r) {
         const float seam = r.params.get_float("SEAM_ANGLE", "SEAM", 0.0f);
         r.scene.reflection_map = r.renderer.texture_from_file(r.params.get_string(1), true, true, false);
         r.scene.reflection_seam_angle = degrees_to_radians(seam);
     }},
    {"ReflectionMapWorldCoordinates", [](reader_s& r) { r.set_flag(scene_reflection_world_coords, r.on(1)); }},
    {"FlareSize",
     [](reader_s& r) {
         // A size equal to the limit is accepted. scene_target_c hands the scene's value to the 3D
         // Studio import, so the command has to stand before the IncludeScene it is meant for.
         const int32_t size = r.params.get_int(1);
         if (size > flare_map_limit)
             fatal(module_z3n, r.params.name.c_str(), "Flare map is too large!");
         r.scene.flare_size = size;
     }},
    {"Repeat", [](reader_s& r) { r.scene.set_repeat(r.on(1)); }},
    {"FogColor", [](reader_s& r) { r.params.get_color(1, &r.fog().color); }},
    {"FogMinDistance", [](reader_s& r) { r.fog().min_distance = r.params.get_float(1); }},
    {"FogMaxDistance", [](reader_s& r) { r.fog().max_distance = r.params.get_float(1); }},
    {"FogMinHeight", [](reader_s& r) { r.fog().min_height = r.params.get_float(1); }},
    {"FogMaxHeight", [](reader_s& r) { r.fog().max_height = r.params.get_float(1); }},
    {"NearClipPlane", [](reader_s& r) { r.scene.near_clip = r.params.get_float(1); }},
    {"FarClipPlane", [](reader_s& r) { r.scene.far_clip = r.params.get_float(1); }},

    {"AddCamera", [](reader_s& r) { r.scene.cameras.append(new camera_c(r.params.get_string(1))); }},
    {"RemoveCamera", [](reader_s& r) { remove_camera(r.scene, r.camera(1)); }},
    {"CameraParent",
     [](reader_s& r) {
         // The far end of the link is looked up first; when both names are unknown, the fatal
         // error names word 2.
         transformation_c* item = r.item(2);
         r.camera(1).parent = item;
     }},
    {"CameraTarget",
     [](reader_s& r) {
         transformation_c* item = r.item(2);
         r.camera(1).target = item;
     }},
    {"CameraPosition", [](reader_s& r) { r.params.get_vec3(2, &r.camera(1).position); }},
    {"MoveCamera",
     [](reader_s& r) {
         camera_c& camera = r.camera(1);
         camera.position = camera.position + r.offset(2);
     }},
    {"CameraRotation",
     [](reader_s& r) {
         camera_c& camera = r.camera(1);
         camera.rotation = r.angles(2);
     }},
    {"RotateCamera", [](reader_s& r) { r.turn(r.camera(1), 2); }},
    {"ZoomFactor",
     [](reader_s& r) {
         // Finding the camera first means an unknown name is reported before the value is read; in
         // a single assignment the right side would be evaluated first since C++17.
         camera_c& camera = r.camera(1);
         camera.zoom = r.params.get_float(2);
     }},

    {"AddLight",
     [](reader_s& r) {
         // Owned here until the type word has been read, then handed to the list. The type bit is
         // added to whatever flags the light starts with.
         auto light = std::make_unique<light_c>(r.params.get_string(1));
         const char* type = r.params.get_string(2);
         if (equal_nocase(type, "DISTANT"))
             light->light_flags |= light_distant;
         else if (equal_nocase(type, "POINT"))
             light->light_flags |= light_point;
         else if (equal_nocase(type, "SPOT"))
             light->light_flags |= light_spot;
         r.scene.lights.append(light.release());
     }},
    {"RemoveLight", [](reader_s& r) { remove_light(r.scene, r.light(1)); }},
    {"LightParent",
     [](reader_s& r) {
         transformation_c* item = r.item(2);
         r.light(1).parent = item;
     }},
    {"LightTarget",
     [](reader_s& r) {
         transformation_c* item = r.item(2);
         r.light(1).target = item;
     }},
    {"LightPosition", [](reader_s& r) { r.params.get_vec3(2, &r.light(1).position); }},
    {"MoveLight",
     [](reader_s& r) {
         light_c& light = r.light(1);
         light.position = light.position + r.offset(2);
     }},
    {"LightRotation",
     [](reader_s& r) {
         light_c& light = r.light(1);
         light.rotation = r.angles(2);
     }},
    {"RotateLight", [](reader_s& r) { r.turn(r.light(1), 2); }},
    {"LightColor", [](reader_s& r) { r.params.get_color(2, &r.light(1).color); }},
    {"LightIntensity",
     [](reader_s& r) {
         light_c& light = r.light(1);
         light.intensity = r.params.get_float(2);
     }},

    {"LoadObject",
     [](reader_s& r) {
         // Not null here: load_object ends in a fatal error when no reader fits. A scene loaded
         // this way becomes one object holding its own items, whereas IncludeScene adds them to
         // this scene.
         std::unique_ptr<object_c> object =
             r.loader.load_object(r.params.get_string(1), r.params.get_string(2), r.renderer);
         r.scene.objects.append(object.release());
     }},
    {"RemoveObject", [](reader_s& r) { remove_object(r.scene, r.object(1)); }},
    {"ObjectParent",
     [](reader_s& r) {
         transformation_c* item = r.item(2);
         r.object(1).parent = item;
     }},
    {"ObjectPosition", [](reader_s& r) { r.params.get_vec3(2, &r.object(1).position); }},
    {"MoveObject",
     [](reader_s& r) {
         object_c& object = r.object(1);
         object.position = object.position + r.offset(2);
     }},
    {"ObjectRotation",
     [](reader_s& r) {
         object_c& object = r.object(1);
         object.rotation = r.angles(2);
     }},
    {"RotateObject", [](reader_s& r) { r.turn(r.object(1), 2); }},
    {"ObjectSize", [](reader_s& r) { r.params.get_vec3(2, &r.object(1).scale); }},
    {"ScaleObject",
     [](reader_s& r) {
         object_c& object = r.object(1);
         // Starts at one, the factor that changes nothing. Scale 2, 2, 2 multiplied by 1, 3, 0.5
         // becomes 2, 6, 1; ObjectSize replaces the scale instead.
         vec3_c by{1.0f, 1.0f, 1.0f};
         r.params.get_vec3(2, &by);
         object.scale = {object.scale.x * by.x, object.scale.y * by.y, object.scale.z * by.z};
     }},
    {"ShowObject",
     [](reader_s& r) {
         object_c& object = r.object(1);
         object.flags = r.on(2) ? object.flags | object_visible : object.flags & ~object_visible;
     }},

    {"ClearColorBuffer",
     [](reader_s& r) { r.set_flag(scene_clear_color_buffer | scene_clear_stencil_buffer, r.on(1)); }},
    {"ClearDepthBuffer", [](reader_s& r) { r.set_flag(scene_clear_depth_buffer, r.on(1)); }},
    {"ClearStencilBuffer", [](reader_s& r) { r.set_flag(scene_clear_stencil_buffer, r.on(1)); }},
    {"Background", [](reader_s& r) { r.rectangle(r.scene.background_rect); }},
    {"Viewport", [](reader_s& r) { r.rectangle(r.scene.viewport_rect); }},

    {"AddPreProcess", [](reader_s& r) { r.add_process(r.scene.pre_processes); }},
    {"RemovePreProcess", [](reader_s& r) { r.remove_process(r.scene.pre_processes); }},
    {"AddPostProcess", [](reader_s& r) { r.add_process(r.scene.post_processes); }},
    {"RemovePostProcess", [](reader_s& r) { r.remove_process(r.scene.post_processes); }},
};

}  // namespace

std::vector<const char*> scene_script_words() { return table_words(commands); }

bool read_scene_script(scene_c& scene, const ifsfile_c& file, renderer_c& renderer, object_loader_i& loader)
{
    // On the heap: the objects a script loads may be scripts themselves, nested many levels deep.
    const auto owned = std::make_unique<script_c>(file);
    script_c& script = *owned;
    if (!script.read_header("SCENE"))
        return false;
    const error_c context(module_z3n, script.name.c_str(), error_oom_context);
    // Files the script names are found next to it.
    const push_dir_c here(file.name.c_str());
    reader_s reader{scene, script, renderer, loader};
    while (const char* word = script.read_command()) {
        const command_s* found = find_word(commands, word);
        if (!found)
            fatal(module_z3n, word, "Unknown command!");
        found->run(reader);
    }
    // The scene is not finished here; stage_loader_c::read_scene does that after each file it has
    // read.
    return true;
}
