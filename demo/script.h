// A script file read command by command. The whole file is in memory and read in place.
#pragma once

#include "demo/getcommand.h"
#include "fshell/fsfile.h"

#include <memory>
#include <string>

class script_c : public getcommand_c {
public:
    static constexpr unsigned line_capacity = 2048;

    // Loads the named file through the file layer and owns it.
    explicit script_c(const char* file_name);
    // Reads a file that is already loaded; the caller keeps it alive and owns it.
    explicit script_c(const ifsfile_c& loaded);

    // The next command's name, or none at the end of the file.
    const char* read_command();
    // Reads the first command and tells whether it is exactly `word` (letter case counts).
    bool read_header(const char* word);

    // Whether every command has been read.
    bool finished() const { return cursor >= end; }

    std::string name;
    // The physical line the current command begins on, counted from 1; 0 before the first command.
    unsigned line = 0;

private:
    unsigned next_line = 1;
    std::unique_ptr<ifsfile_c> file;
    const unsigned char* cursor = nullptr;
    const unsigned char* end = nullptr;
};
