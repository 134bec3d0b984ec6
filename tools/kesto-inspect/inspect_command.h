// The commands of kesto-inspect. Each command's source file registers itself with one
// inspect_command_c object at namespace scope; main() dispatches on the first argument.
#pragma once

class inspect_command_c {
public:
    // `run` gets the arguments after the command word and returns the process's exit code
    // (0 done, 2 bad usage; a fatal report exits with 1 on its own).
    using run_t = int (*)(int argc, char** argv);
    inspect_command_c(const char* word, const char* usage, run_t run);

    const char* word;
    const char* usage;
    run_t run;
    inspect_command_c* next = nullptr;

    static inspect_command_c* first;
};
