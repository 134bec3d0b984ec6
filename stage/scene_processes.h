// The processes a scene script can add before or after a scene's objects, by kind word.
#pragma once

#include <memory>
#include <vector>

class getcommand_c;
class process_c;
class renderer_c;
class scene_c;

// The process "AddPreProcess NAME KIND ..." or "AddPostProcess NAME KIND ..." asks for, its own
// values read from `params`; none when no process has that kind word.
// The kind words of the processes a scene script may add.
std::vector<const char*> process_kind_words();

std::unique_ptr<process_c> make_process(const char* name, const char* kind, const getcommand_c& params,
                                        renderer_c& renderer, scene_c& scene);
