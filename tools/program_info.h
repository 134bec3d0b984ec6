// What every program answers before it looks at its arguments: --help prints the usage on standard
// output and exits 0; --version prints the program's name and the project's version, with the git
// commit when it was built from a checkout. Bad usage prints the same usage on standard error and
// exits 2.
#pragma once

#include <string>

// The version line: "NAME VERSION" or "NAME VERSION (git COMMIT)".
std::string program_version(const char* name);

// When an argument before "--" is --help or --version, answers it and returns 0; otherwise returns -1
// and prints nothing. `usage` is the whole usage text, ending in a newline.
int answer_help_or_version(int argc, char** argv, const char* name, const char* usage);

// Prints `usage` on standard error and returns 2, the exit code of bad usage.
int bad_usage(const char* usage);
