// The explorer in a real window on a virtual X display, driven with xdotool: the
// picture it shows is the one the headless screen computes, a click zooms, "s" writes
// the snapshot, and Escape closes the window and lets the batch go on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/system.h"
#include "engine/screen_render.h"
#include "files/parm_reader.h"
#include "platform/headless_fixture.h"
#include "platform/text_file.h"
#include "support/pcx_decode.h"
#include "support/test_support.h"
#include "support/virtual_display.h"
#include "support/wait_until.h"

namespace {

const char* SCREEN_FILE =
    "mode: screen\nwidth: 320\nheight: 200\niterations: 64\nspeed: -1\n"
    "x1: -2.2\nx2: 0.8\ny1: -1.2\ny2: 1.2\npalette: blend.map\n";
const char* DISK_FILE = "mode: disk\nfile: after.pcx\nwidth: 16\nheight: 8\n";

// The picture the explorer must show, computed on the headless screen in this process.
std::vector<uint32_t> headless_picture(const std::string& dir) {
    ScopedCwd cwd(dir);
    fresh_program_state();
    headless_select();
    init_global_variables();
    pass_start_limit = 0;
    ProgramState& s = state();
    set_text(s.parm_filename, "a.par");
    s.pfp = text_open("a.par");
    capture_output([] {
        process_parms();
        init_system();
    });
    text_close(s.pfp);
    s.pfp = nullptr;
    render_scene();
    std::vector<uint32_t> picture = headless_screenshot();
    capture_output([] { shutdown_system(); });
    free_razurev_mem();
    std::remove("render.log");
    graphics_use_backend(nullptr);
    return picture;
}

struct Window {
    std::string id;
    int x = 0, y = 0, w = 0, h = 0;
};

// The program's window once it is mapped at least at the size of the smallest mode:
// under load the window can be found by name before it has its size.
bool find_window(Window& window) {
    auto field = [](const std::string& text, const char* name, int& value) {
        const size_t at = text.find(name);
        return at != std::string::npos && std::sscanf(text.c_str() + at + std::strlen(name), "%d", &value) == 1;
    };
    return wait_until([&] {
        std::string id = output_of("xdotool search --name '^Kelmora$' 2>/dev/null | head -1");
        if (id.empty()) return false;
        window.id = id.substr(0, id.find('\n'));
        std::string geometry = output_of("xdotool getwindowgeometry --shell " + window.id + " 2>/dev/null");
        return field(geometry, "X=", window.x) && field(geometry, "Y=", window.y) &&
               field(geometry, "WIDTH=", window.w) && field(geometry, "HEIGHT=", window.h) && window.w >= 320 &&
               window.h >= 200;
    });
}

// Mode pixels of rows 28–199 (below the status lines) that differ from `expected`.
int picture_mismatches(const std::vector<uint32_t>& desktop, int desktop_width, const Window& window,
                       const std::vector<uint32_t>& expected) {
    const int scale = window.w / 320;
    int mismatches = 0;
    for (int y = STATUS_ROWS; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            size_t at = static_cast<size_t>(window.y + y * scale + scale / 2) * desktop_width + window.x +
                        x * scale + scale / 2;
            if (at >= desktop.size() || desktop[at] != expected[static_cast<size_t>(y * 320 + x)]) ++mismatches;
        }
    return mismatches;
}

bool wait_for(const std::string& path, const std::string& text) {
    return wait_until([&] { return read_file(path).find(text) != std::string::npos; });
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The log holds `renders` renders and the last is over. The log is written through a
// buffer that only a pass's start flushes, and closed at the end of the render: it ends
// with a pass's result only once the render is done.
bool renders_done(const std::string& log_path, size_t renders) {
    return wait_until([&] {
        const std::string log = read_file(log_path);
        const std::string end = "successful.\n";
        return count(log, " render, total max iterations: ") == renders && log.size() >= end.size() &&
               log.compare(log.size() - end.size(), end.size(), end) == 0;
    });
}

// A process of the test's, killed if the test ends before it does.
class ChildProcess {
public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    operator pid_t() const { return pid_; }
    void forget() { pid_ = -1; }  // it has ended and been waited for

private:
    pid_t pid_;
};

TEST(ExplorerWindow, PictureClickSnapshotAndEscapeInARealWindow) {
#ifndef KELMORA_HAVE_SDL
    GTEST_SKIP() << "built without SDL2";
#else
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";
    TempDir dir;
    write_file(dir.file("a.par"), SCREEN_FILE);
    write_file(dir.file("b.par"), DISK_FILE);
    write_file(dir.file("blend.map"), read_file(std::string(KELMORA_SOURCE_DIR) + "/data/blendfff.map"));
    const std::vector<uint32_t> expected = headless_picture(dir.path());
    ASSERT_EQ(expected.size(), 320u * 200u);

    VirtualDisplay display(1024, 768);
    ASSERT_TRUE(display.start()) << "Xvfb did not start";
    ChildProcess child(fork());
    if (child == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        std::freopen("/dev/null", "r", stdin);
        std::freopen("out.txt", "w", stdout);
        unsetenv("KELMORA_VIDEO");
        // The X client libraries under SDL keep blocks until the process ends; in the
        // sanitizer build their leak report is not ours to make.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(KELMORA_BINARY, KELMORA_BINARY, "?.par", static_cast<char*>(nullptr));
        _exit(127);
    }
    Window window;
    ASSERT_TRUE(find_window(window)) << read_file(dir.file("out.txt"));
    ASSERT_GE(window.w, 320);
    ASSERT_TRUE(renders_done(dir.file("render.log"), 1)) << read_file(dir.file("render.log"));
    EXPECT_NE(read_file(dir.file("render.log")).find("Pass  2,   64 max iterations: "), std::string::npos);

    // The last pass, the box and the status lines are drawn, and shown at the window's
    // next frame. Only the box outline (a few dozen pixels) may differ from the headless
    // picture.
    std::vector<uint32_t> first;
    int first_mismatches = -1;
    EXPECT_TRUE(wait_until([&] {
        first = desktop_screenshot(display.name(), dir.file("one.rgb"));
        first_mismatches = picture_mismatches(first, display.width(), window, expected);
        return first.size() == static_cast<size_t>(display.width() * display.height()) && first_mismatches < 200;
    })) << first_mismatches << " pixels differ from the headless picture";

    // A click zooms: a second render with its own header, and another picture.
    std::system(("xdotool mousemove --window " + window.id + " " + std::to_string(window.w / 3) + " " +
                 std::to_string(window.h / 2) + " click 1 2>/dev/null").c_str());
    ASSERT_TRUE(renders_done(dir.file("render.log"), 2)) << read_file(dir.file("render.log"));
    int second_mismatches = -1;
    EXPECT_TRUE(wait_until([&] {
        std::vector<uint32_t> second = desktop_screenshot(display.name(), dir.file("two.rgb"));
        second_mismatches = picture_mismatches(second, display.width(), window, expected);
        return second_mismatches > 5000;
    })) << "the zoomed picture differs from the first in " << second_mismatches << " pixels only";
    EXPECT_EQ(count(read_file(dir.file("render.log")), " render, total max iterations: "), 2u);

    std::system(("xdotool windowfocus --sync " + window.id + " key s 2>/dev/null").c_str());
    ASSERT_TRUE(wait_for(dir.file("snapshot.txt"), "direction: in\n"));
    EXPECT_TRUE(wait_for(dir.file("snapshot.map"), "\n"));

    std::system(("xdotool key --window " + window.id + " Escape 2>/dev/null").c_str());
    int status = -1;
    ASSERT_TRUE(wait_until([&] { return waitpid(child, &status, WNOHANG) == child; }))
        << "kelmora did not end after Escape";
    child.forget();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(dir.file("out.txt"));
    EXPECT_TRUE(read_pcx(dir.file("after.pcx")).valid) << "the batch went on with b.par";
    // The server takes the window away once it sees the connection close.
    EXPECT_TRUE(wait_until([] { return output_of("xdotool search --name '^Kelmora$' 2>/dev/null").empty(); }));
#endif
}

}  // namespace
