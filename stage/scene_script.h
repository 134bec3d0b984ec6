// Scene scripts: a text file that starts with the word "SCENE" and builds a scene command by command:
// files included or loaded as objects, cameras, lights, placement, fog, clear settings, screen
// rectangles and processes. Files it names are found next to it.
#pragma once

#include <vector>

class ifsfile_c;
class object_loader_i;
class renderer_c;
class scene_c;

// Reads the script into `scene`; false, having changed nothing, when the file does not start with
// "SCENE" (letter case counts). The caller finishes the scene's load.
bool read_scene_script(scene_c& scene, const ifsfile_c& file, renderer_c& renderer, object_loader_i& loader);

// The words of the commands a scene script may give, after its header.
std::vector<const char*> scene_script_words();
