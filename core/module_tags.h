// The module tags reports name as the part of the engine that speaks. They are the names the engine's
// reports have always carried, so scripts' authors and tests can tell a scene's failure from a sound's.
#pragma once

inline constexpr const char* module_z3n = "Z3N";            // scenes, objects and their files
inline constexpr const char* module_z3n_gl = "Z3N_GL";      // the GL renderer and its textures
inline constexpr const char* module_audio = "AUDIO";        // waves, sound objects, audio environments
inline constexpr const char* module_audio_ds = "AUDIO_DS";  // the sound device and its buffers
inline constexpr const char* module_demo = "DEMO";          // the demo, its objects and events
inline constexpr const char* module_script = "SCRIPT";      // the script reader
inline constexpr const char* module_fshell = "FSHELL";      // the file layer
inline constexpr const char* module_qar = "QAR";            // archives
inline constexpr const char* module_image = "IMAGE";        // the image library
