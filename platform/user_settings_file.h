// The settings file of the user who runs the process:
// ${XDG_CONFIG_HOME:-~/.config}/kesto-demo/user.reg. Written as a whole to a temporary file in the
// same directory and renamed over the old one, under a lock that other processes respect.
#pragma once

#include "core/settings_file.h"

#include <string>

class user_settings_file_c : public settings_file_i {
public:
    // Finds the path; the directory is made on the first write.
    user_settings_file_c();

    std::string read() override;
    bool update(const std::function<std::string(const std::string&)>& change) override;

    // Empty when the user has no home to keep settings in.
    const std::string& path() const { return file_path; }

private:
    std::string directory;
    std::string file_path;
};
