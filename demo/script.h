// A script file read command by command. The whole file is in memory; its lines are copied a window
// at a time into the command's blocks to be tokenised.
#pragma once

#include "demo/getcommand.h"
#include "fshell/fsfile.h"

#include <memory>
#include <string>

class script_c;

// What a checking tool sees of every script as it is read; the player sets none.
class script_watch_i {
public:
    virtual ~script_watch_i() = default;
    virtual void opened(const script_c& script) = 0;
    // The script's current command has been run: the next is about to be read.
    virtual void command_done(const script_c& script) = 0;
    // Also while a fatal report unwinds through the script's reader.
    virtual void closed(const script_c& script) = 0;
};

class script_c : public getcommand_c {
public:
    static constexpr unsigned line_capacity = 2048;

    // Loads the named file through the file layer and owns it.
    explicit script_c(const char* file_name);
    // Reads a file that is already loaded; the caller keeps it alive and owns it.
    explicit script_c(const ifsfile_c& loaded);
    ~script_c() override;
    script_c(const script_c&) = delete;
    script_c& operator=(const script_c&) = delete;

    // The one watch over every script, or none; returns the one before.
    static script_watch_i* set_watch(script_watch_i* watch);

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
    // Reads the next logical line into the shared line buffer; returns its length.
    unsigned read_joined_line();

    unsigned next_line = 1;
    std::unique_ptr<ifsfile_c> file;
    const unsigned char* cursor = nullptr;
    const unsigned char* end = nullptr;
};
