#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "support/test_support.h"
#include "support/wait_until.h"

bool have_program(const char* name) {
    std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string output_of(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    return out;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Xvfb picks a free display number itself and writes it to a pipe (-displayfd): tests
// that start displays at the same time can never end up sharing one. -noreset: an X
// server resets when its last client leaves, and drops a client that connects during the
// reset; with xdotool and import coming and going, the program's own connection could
// fall into that gap, and SDL would find no X server.
bool VirtualDisplay::start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::string screen = std::to_string(width_) + "x" + std::to_string(height_) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return false;
    }
    // The number arrives once the server is ready for clients (or never, if it failed:
    // then the pipe closes): a line of digits.
    std::string number;
    bool ended = false;
    wait_until(
        [&] {
            struct pollfd ready {fds[0], POLLIN, 0};
            while (!ended && poll(&ready, 1, 0) > 0) {
                char c;
                if (read(fds[0], &c, 1) != 1 || c == '\n') ended = true;
                else number += c;
            }
            return ended;
        },
        10000);
    close(fds[0]);
    if (!ended || number.empty()) {
        stop();
        return false;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    return true;
}

void VirtualDisplay::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<uint32_t> desktop_screenshot(const std::string& display, const std::string& path) {
    std::string command = "import -display " + display + " -window root -depth 8 rgb:" + path + " 2>/dev/null";
    std::vector<uint32_t> pixels;
    if (std::system(command.c_str()) != 0) return pixels;
    std::string bytes = read_file(path);
    for (size_t n = 0; n + 2 < bytes.size(); n += 3)
        pixels.push_back((uint32_t{static_cast<unsigned char>(bytes[n])} << 16) |
                         (uint32_t{static_cast<unsigned char>(bytes[n + 1])} << 8) |
                         static_cast<unsigned char>(bytes[n + 2]));
    return pixels;
}

bool window_geometry(const std::string& window_id, WindowGeometry& geometry) {
    const std::string text = output_of("xdotool getwindowgeometry --shell " + window_id + " 2>/dev/null");
    auto field = [&](const char* name, int& value) {
        const size_t at = text.find(name);
        return at != std::string::npos && std::sscanf(text.c_str() + at + std::strlen(name), "%d", &value) == 1;
    };
    return field("X=", geometry.x) && field("Y=", geometry.y) && field("WIDTH=", geometry.width) &&
           field("HEIGHT=", geometry.height);
}

bool any_lit(const std::vector<uint32_t>& desktop, int desktop_width, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(desktop_width) + static_cast<size_t>(column);
            if (at < desktop.size() && desktop[at] != 0) return true;
        }
    return false;
}
