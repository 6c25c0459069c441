/*
 * Finds the files matching a wildcard and steps through them. find_first reads the whole directory
 * and sorts the matches before returning the first, so find_next only walks a stored list and does
 * not notice files created later. The DirSearch holds all the state between calls.
 */
#include "platform/dir_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/text_file.h"

bool wildcard_match(const char* pattern, const char* name) {
    // Iterative match with one backtrack point for the last '*', enough for '*' and '?'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   std::tolower(static_cast<unsigned char>(*pattern)) ==
                       std::tolower(static_cast<unsigned char>(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // Lets the last star take one more character and tries again. For "*ab" against "aab",
            // the mismatch at the second a puts the pattern back to "ab" and the name to index 1,
            // where the rest matches.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

namespace {

bool is_plain_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void load_current(DirSearch& search) {
    search.name = search.names[search.next];
    search.path = search.directory + search.name;
    // next is already one past the current match, which is what find_next compares with the size.
    ++search.next;
}

}  // namespace

int find_first(const char* pattern, DirSearch& search) {
    search = DirSearch{};
    std::string full = dos_path(pattern ? pattern : "");
    size_t slash = full.find_last_of('/');
    std::string file_part = full;
    if (slash != std::string::npos) {
        search.directory = full.substr(0, slash + 1);
        file_part = full.substr(slash + 1);
    }
    // A pattern that is empty or ends in a slash names no file.
    if (file_part.empty()) return 1;

    DIR* dir = opendir(search.directory.empty() ? "." : search.directory.c_str());
    if (!dir) return 1;
    while (const dirent* entry = readdir(dir)) {
        if (!wildcard_match(file_part.c_str(), entry->d_name)) continue;
        // Also drops subfolders, "." and "..", which a pattern of "*" matches.
        if (!is_plain_file(search.directory + entry->d_name)) continue;
        search.names.emplace_back(entry->d_name);
    }
    closedir(dir);
    std::sort(search.names.begin(), search.names.end());
    if (search.names.empty()) return 1;
    load_current(search);
    return 0;
}

int find_next(DirSearch& search) {
    if (search.next >= search.names.size()) return 1;
    load_current(search);
    return 0;
}
