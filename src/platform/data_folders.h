// Kelmora's data folders (palettes, the graphics font), searched after the current
// folder in this order: $XDG_DATA_HOME/kelmora (~/.local/share/kelmora when it is not
// set), the installed share/kelmora found from the binary's own path, and the data/
// folder of the source tree the binary was built from. Folders that do not exist are
// left out.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> data_folders();

// The path of `name` (which may hold folders) in the first data folder that has it as a
// plain file, or "" when none has.
std::string find_data_file(const std::string& name);

// Tests point the search at folders of their own: the user's folder ($XDG_DATA_HOME is
// read anew each time anyway), the installed one and the built one; "" leaves each out.
void set_data_folders_for_test(const std::string& installed, const std::string& built);
void reset_data_folders();
