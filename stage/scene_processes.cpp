#include "stage/scene_processes.h"

#include "scene/process.h"

// The engine has no process kinds yet: every kind word is unknown.
std::unique_ptr<process_c> make_process(const char*, const char*, const getcommand_c&, renderer_c&, scene_c&)
{
    return nullptr;
}
