// The value of a command-line option in the GNU form: `NAME value` or `NAME=value`.
#pragma once

#include <string>

// True when argv[n] is the option `name` (given with its dashes); then `value` holds
// its value, and n has moved past a separate one (an option last on the line has "").
inline bool option_value(const std::string& name, int argc, char** argv, int& n, std::string& value) {
    const std::string arg = argv[n];
    if (arg == name) {
        value = n + 1 < argc ? argv[++n] : "";
        return true;
    }
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}
