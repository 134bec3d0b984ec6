// The words of the demo script's own commands; every other command is addressed to an object.
#pragma once

#include <vector>

std::vector<const char*> demo_command_words();
