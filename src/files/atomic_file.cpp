#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/process.h"

namespace {

// Files being written, as plain arrays so that the exit hook can remove the temporary
// ones from a signal handler.
constexpr int SLOTS = 4;
constexpr size_t PATH_MAX_BYTES = 4096;
struct Pending {
    FILE* file;
    char temp[PATH_MAX_BYTES];
    char target[PATH_MAX_BYTES];
};
Pending g_pending[SLOTS] = {};

void remove_all_pending() {
    for (Pending& p : g_pending)
        if (p.file && p.temp[0]) unlink(p.temp);
}

Pending* slot_of(FILE* file) {
    for (Pending& p : g_pending)
        if (p.file == file) return &p;
    return nullptr;
}

bool is_special_file(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

void release(Pending& p) {
    p.file = nullptr;
    p.temp[0] = p.target[0] = '\0';
}

}  // namespace

FILE* atomic_open(const std::string& target) {
    static bool hook_added = false;
    if (!hook_added) {
        sys_add_signal_safe_exit_hook(remove_all_pending);
        hook_added = true;
    }
    Pending* p = slot_of(nullptr);
    if (!p || target.size() + 32 >= PATH_MAX_BYTES) return nullptr;

    if (is_special_file(target)) {
        FILE* file = std::fopen(target.c_str(), "wb");
        if (file) p->file = file;  // no temporary name: commit only closes
        return file;
    }
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "." + base + ".partial-XXXXXX";
    std::memcpy(p->temp, temp.c_str(), temp.size() + 1);
    int fd = mkstemp(p->temp);
    if (fd < 0) {
        p->temp[0] = '\0';
        return nullptr;
    }
    // The permissions a plain fopen would have given the file.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(p->temp);
        p->temp[0] = '\0';
        return nullptr;
    }
    std::memcpy(p->target, target.c_str(), target.size() + 1);
    p->file = file;
    return file;
}

bool atomic_commit(FILE* file) {
    Pending* p = slot_of(file);
    bool closed = std::fclose(file) == 0;
    if (!p) return closed;
    bool placed = closed;
    if (p->temp[0]) {
        placed = closed && std::rename(p->temp, p->target) == 0;
        if (!placed) unlink(p->temp);
    }
    release(*p);
    return placed;
}

void atomic_discard(FILE* file) {
    Pending* p = slot_of(file);
    std::fclose(file);
    if (!p) return;
    if (p->temp[0]) unlink(p->temp);
    release(*p);
}
