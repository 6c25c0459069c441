/*
 * Builds the list of existing data folders and looks a file up in them, first match winning.
 * data_folders works the list out anew on each call, so changes to the environment or the
 * overrides take effect at the next lookup. The overrides replace the installed and built folders
 * but leave the user's folder in place.
 */
#include "platform/data_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// The flag is separate from the strings because an empty string is itself a valid override,
// meaning no such folder.
struct Overrides {
    bool active = false;
    std::string installed, built;
};
Overrides g_overrides;

bool is_folder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_plain_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string user_folder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/kelmora";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/kelmora";
    return "";
}

// share/kelmora relative to the folder the running binary lies in, wherever the
// installed tree was moved to.
std::string installed_folder() {
    char exe[4096];
    // readlink writes no terminator, so one byte is held back for it.
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return "";
    exe[length] = '\0';
    std::string path = exe;
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return "";
    return path.substr(0, slash + 1) + KELMORA_DATA_FROM_BIN;
}

}  // namespace

std::vector<std::string> data_folders() {
    std::vector<std::string> folders;
    const std::string candidates[] = {
        user_folder(),
        g_overrides.active ? g_overrides.installed : installed_folder(),
        g_overrides.active ? g_overrides.built : std::string(KELMORA_DATA_DIR),
    };
    for (const std::string& folder : candidates) {
        if (!is_folder(folder)) continue;
        bool seen = false;
        // Compares the paths as text, so a folder reached by two spellings is listed twice.
        for (const std::string& earlier : folders) seen = seen || earlier == folder;
        if (!seen) folders.push_back(folder);
    }
    return folders;
}

std::string find_data_file(const std::string& name) {
    if (name.empty()) return "";
    for (const std::string& folder : data_folders()) {
        const std::string path = folder + "/" + name;
        if (is_plain_file(path)) return path;
    }
    return "";
}

void set_data_folders_for_test(const std::string& installed, const std::string& built) {
    g_overrides = {true, installed, built};
}

void reset_data_folders() { g_overrides = Overrides{}; }
