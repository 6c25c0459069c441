// The menus as a user sees them in a terminal: Kelmora started without an argument in a
// tmux session, driven with send-keys and read with capture-pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/render_log.h"
#include "support/test_support.h"
#include "support/virtual_display.h"
#include "tmux_session.h"

namespace {

std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

std::string kelmora_command(const std::string& extra_environment = "") {
    return "env LANG=C.UTF-8 LC_ALL=C.UTF-8 " + extra_environment + " " + shell_quote(KELMORA_BINARY);
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    }
    static bool desktop_shown(TmuxSession& tmux) { return tmux.row(0) == "  ≡  File  Render  Options"; }
    static bool wait_for_desktop(TmuxSession& tmux) {
        return eventually([&] { return desktop_shown(tmux) && tmux.row(1) == repeat("░", 80); });
    }
};

TEST_F(Terminal, TheDesktopAsSpecified) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 25, kelmora_command());
    ASSERT_TRUE(wait_for_desktop(tmux)) << tmux.row(0);
    auto lines = tmux.screen();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "  ≡  File  Render  Options");
    for (int y = 1; y <= 23; ++y) EXPECT_EQ(lines[static_cast<size_t>(y)], repeat("░", 80)) << y;
    EXPECT_EQ(lines[24], " F1 Help │");
    EXPECT_EQ(tmux.query("#{cursor_flag}"), "0") << "the cursor is hidden";

    // The colours: black on light grey with red hotkeys, the shade in light blue.
    auto coloured = tmux.screen(true);
    EXPECT_NE(coloured[0].find("\x1b[30m\x1b[47m"), std::string::npos) << coloured[0];
    EXPECT_NE(coloured[0].find("\x1b[31mF"), std::string::npos) << coloured[0];
    EXPECT_NE(coloured[1].find("\x1b[94m"), std::string::npos) << coloured[1];
    EXPECT_NE(coloured[24].find("\x1b[31mF1 "), std::string::npos) << coloured[24];
}

TEST_F(Terminal, PlainAsciiWhereTheLocaleIsNotUtf8) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 25, "env LANG=C LC_ALL=C " + shell_quote(KELMORA_BINARY));
    ASSERT_TRUE(eventually([&] { return tmux.row(1) == std::string(80, ':'); })) << tmux.row(1);
    EXPECT_EQ(tmux.row(0), "  =  File  Render  Options");
    EXPECT_EQ(tmux.row(24), " F1 Help |");
    tmux.keys("M-f");
    ASSERT_TRUE(tmux.wait_for(" +-----------------+ "));
    EXPECT_NE(tmux.row(2).find(" | Open...      F3 | "), std::string::npos) << tmux.row(2);
}

TEST_F(Terminal, AltOOpensOptionsAndTheArrowsMoveInIt) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 25, kelmora_command());
    ASSERT_TRUE(wait_for_desktop(tmux));
    tmux.keys("M-o");
    ASSERT_TRUE(tmux.wait_for("Render mode..."));
    auto lines = tmux.screen();
    EXPECT_EQ(lines[1].substr(0, 17 * 3), repeat("░", 17));
    EXPECT_NE(lines[1].find(" ┌────────────────┐ "), std::string::npos);
    EXPECT_NE(lines[2].find(" │ Render mode... │ "), std::string::npos);
    EXPECT_NE(lines[4].find(" ├────────────────┤ "), std::string::npos);
    EXPECT_NE(lines[8].find(" │ Reset options  │ "), std::string::npos);
    EXPECT_NE(lines[9].find(" └────────────────┘ "), std::string::npos);
    // Right opens the system menu; Escape closes it and the desktop is whole again.
    tmux.keys("Right");
    ASSERT_TRUE(tmux.wait_for("System info..."));
    EXPECT_FALSE(tmux.shows("Render mode..."));
    tmux.keys("Escape");
    ASSERT_TRUE(wait_for_desktop(tmux));
    EXPECT_FALSE(tmux.shows("System info..."));
    tmux.keys("F3");
    ASSERT_TRUE(tmux.wait_for(" Open a File "));
    tmux.keys("x");
    ASSERT_TRUE(eventually([&] { return !tmux.shows(" Open a File "); }));
}

TEST_F(Terminal, TheResolutionDialogSets640By480) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 25, kelmora_command());
    ASSERT_TRUE(wait_for_desktop(tmux));
    tmux.keys("M-o");
    ASSERT_TRUE(tmux.wait_for("Resolution..."));
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for("Width  360"));
    // Width: Enter, Home, a digit that ends the text, End, Backspace, then the number.
    tmux.keys("Enter");
    ASSERT_TRUE(eventually([&] { return tmux.query("#{cursor_flag} #{cursor_x},#{cursor_y}") == "1 27,8"; }));
    tmux.keys("Home");
    tmux.keys("9");
    ASSERT_TRUE(tmux.wait_for("Width  960"));  // the text is "9"; the rest stays shown
    tmux.keys("End");
    tmux.keys("BSpace");
    ASSERT_TRUE(tmux.wait_for("Width   60"));
    tmux.text("640");
    tmux.keys("Enter");
    ASSERT_TRUE(eventually([&] { return tmux.query("#{cursor_flag}") == "0"; }));
    tmux.keys("Down");
    tmux.keys("Enter");
    tmux.keys("BSpace");
    tmux.keys("BSpace");
    tmux.keys("BSpace");
    ASSERT_TRUE(tmux.wait_for("Height       "));
    tmux.text("480");
    tmux.keys("Enter");
    tmux.keys("Down");
    tmux.keys("Enter");
    ASSERT_TRUE(eventually([&] { return !tmux.shows(" Resolution "); }));
    tmux.keys("M-o");
    ASSERT_TRUE(tmux.wait_for("Resolution..."));
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for("Width  640"));
    EXPECT_TRUE(tmux.shows("Height  480"));
}

TEST_F(Terminal, AltXEndsWithCodeZeroAndTheTerminalAsItWas) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 25, kelmora_command());
    ASSERT_TRUE(wait_for_desktop(tmux));
    tmux.keys("M-f");
    ASSERT_TRUE(tmux.wait_for("DOS shell"));
    tmux.keys("M-x");
    ASSERT_TRUE(tmux.ended());
    EXPECT_EQ(tmux.exit_code(), 0);
    EXPECT_TRUE(tmux.modes_restored());
    ASSERT_TRUE(tmux.wait_for("[pane done]"));
    // Back on the terminal's own screen: the banner, and no trace of the desktop.
    EXPECT_EQ(tmux.row(0), "Kelmora v1.0 by the Kelmora developers, 2026");
    EXPECT_FALSE(tmux.shows("░"));
    EXPECT_EQ(tmux.query("#{alternate_on}"), "0");
    EXPECT_EQ(tmux.query("#{cursor_flag}"), "1");
}

TEST_F(Terminal, QuitFromTheFileMenu) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 25, kelmora_command());
    ASSERT_TRUE(wait_for_desktop(tmux));
    tmux.keys("M-f");
    ASSERT_TRUE(tmux.wait_for("Quit      Alt+X"));
    tmux.keys("Up");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.ended());
    EXPECT_EQ(tmux.exit_code(), 0);
    EXPECT_TRUE(tmux.modes_restored());
}

// Ctrl-C ends with 130; Ctrl-\ (SIGQUIT) ends as that signal does: both give the terminal
// back first, its modes, the normal screen and the cursor.
TEST_F(Terminal, CtrlCAndCtrlBackslashEndWithTheTerminalRestored) {
    struct Case {
        const char* key;
        int exit_code;
    };
    for (const Case& c : {Case{"C-c", 130}, Case{"'C-\\'", 131}}) {
        TempDir dir;
        // The pane's shell leaves Ctrl-\ to Kelmora, as an interactive shell does.
        TmuxSession tmux(dir, 80, 25, "trap : QUIT; " + kelmora_command());
        ASSERT_TRUE(wait_for_desktop(tmux));
        tmux.keys(c.key);
        ASSERT_TRUE(tmux.ended()) << c.key;
        EXPECT_EQ(tmux.exit_code(), c.exit_code) << c.key;
        EXPECT_TRUE(tmux.modes_restored()) << c.key;
        ASSERT_TRUE(tmux.wait_for("[pane done]"));
        EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag}"), "0 1") << c.key;
    }
}

TEST_F(Terminal, ATerminalTooSmallAsksForMoreRoomThenShowsTheDesktop) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 24, kelmora_command());
    ASSERT_TRUE(tmux.wait_for("Please make this terminal at least 80 x 25 characters (it is 80 x 24)."));
    auto lines = tmux.screen();
    int shown_on = -1;
    for (size_t y = 0; y < lines.size(); ++y)
        if (lines[y].find("Please make") != std::string::npos) shown_on = static_cast<int>(y);
    EXPECT_EQ(shown_on, 12);
    EXPECT_EQ(lines[12].find("Please"), 5u) << "centred";
    // Down to a single cell (the one cell a terminal cannot be written in without
    // scrolling) and up again: the line follows every size, broken into lines where the
    // terminal is narrow.
    tmux.resize(1, 1);
    ASSERT_TRUE(eventually([&] { return tmux.query("#{window_width}x#{window_height}") == "1x1"; }));
    tmux.resize(30, 10);
    ASSERT_TRUE(tmux.wait_for("is 30 x 10).")) << tmux.row(5);
    EXPECT_TRUE(tmux.shows("Please make this terminal at"));
    tmux.resize(80, 25);
    ASSERT_TRUE(wait_for_desktop(tmux));
    EXPECT_EQ(tmux.row(24), " F1 Help │");
    // Larger still: the desktop stays at the top-left corner.
    tmux.resize(100, 30);
    ASSERT_TRUE(eventually([&] { return tmux.query("#{window_width}") == "100"; }));
    tmux.keys("M-r");
    ASSERT_TRUE(tmux.wait_for("│ Render │"));
    EXPECT_EQ(tmux.row(0).substr(0, 11), "  ≡  File");
}

TEST_F(Terminal, TheDosShellAndBack) {
    TempDir dir;
    TmuxSession tmux(dir, 80, 25, kelmora_command("SHELL=/bin/sh"));
    ASSERT_TRUE(wait_for_desktop(tmux));
    tmux.keys("M-f");
    ASSERT_TRUE(tmux.wait_for("DOS shell"));
    tmux.keys("d");
    ASSERT_TRUE(tmux.wait_for("Type \"exit\" to return to Kelmora."));
    tmux.text("echo answer $((6 * 7))");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("answer 42"));
    tmux.text("exit");
    tmux.keys("Enter");
    ASSERT_TRUE(wait_for_desktop(tmux));
    // The keypad works as before: Down then Enter in Options is Resolution.
    tmux.keys("M-o");
    ASSERT_TRUE(tmux.wait_for("Render mode..."));
    tmux.keys("Down");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for(" Resolution "));
    tmux.keys("Escape");
    ASSERT_TRUE(eventually([&] { return !tmux.shows(" Resolution "); }));
    tmux.keys("M-x");
    ASSERT_TRUE(tmux.ended());
    EXPECT_EQ(tmux.exit_code(), 0);
    EXPECT_TRUE(tmux.modes_restored());
}

// The Render command with a real window on a virtual display: curses leaves the terminal
// while the window is open, Escape in the window comes back to the desktop, and the VESA
// render's size comes back as it was set.
TEST_F(Terminal, RenderOpensTheWindowAndEscapeComesBack) {
#if !KELMORA_HAVE_SDL
    GTEST_SKIP() << "built without the SDL window";
#endif
    if (!have_program("Xvfb") || !have_program("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    VirtualDisplay x(1280, 1024);
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    TempDir dir;
    // The X and D-Bus client libraries under SDL keep blocks until the process ends; a
    // sanitizer build would count them as Kelmora's leaks in the exit code.
    TmuxSession tmux(dir, 80, 25,
                     kelmora_command("DISPLAY=" + x.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"));
    ASSERT_TRUE(wait_for_desktop(tmux));
    tmux.keys("M-o");
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for("Width  360"));
    tmux.keys("Enter BSpace BSpace BSpace");
    tmux.text("640");
    tmux.keys("Enter Down Enter BSpace BSpace BSpace");
    tmux.text("480");
    tmux.keys("Enter Down Enter");
    ASSERT_TRUE(eventually([&] { return !tmux.shows(" Resolution "); }));

    tmux.keys("M-r");
    ASSERT_TRUE(tmux.wait_for("│ Render │"));
    tmux.keys("Enter");
    const std::string on_display = "DISPLAY=" + x.name() + " ";
    std::string window;
    ASSERT_TRUE(eventually(
        [&] {
            window = command_output(on_display + "xdotool search --onlyvisible --class '^kelmora$' 2>/dev/null");
            return !window.empty();
        },
        20))
        << "no window appeared";
    window = window.substr(0, window.find('\n'));
    EXPECT_FALSE(desktop_shown(tmux)) << "the terminal is handed back while the window is open";
    // A key while the picture is still being computed only ends that pass, and the keys
    // typed before the explorer waits for input are dropped. Escape waits for the render
    // to be over and for the box, drawn once the explorer takes input, to follow the
    // pointer to a corner of the window; then it leaves.
    ASSERT_TRUE(eventually([&] { return render_log_finished(dir.file("render.log")); }))
        << read_file(dir.file("render.log"));
    // Looked up again now that the program has drawn: a window found as it opened may
    // have been replaced while the renderer was set up (as SDL does for OpenGL).
    window = command_output(on_display + "xdotool search --onlyvisible --class '^kelmora$' 2>/dev/null");
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty());
    WindowGeometry place;
    ASSERT_TRUE(eventually([&] { return window_geometry(window, place); }));
    const std::vector<uint32_t> before = desktop_screenshot(x.name(), dir.file("before.rgb"));
    const int px = place.width / 5, py = place.height / 5, reach = place.width / 10;
    command_output(on_display + "xdotool mousemove --window " + window + " " + std::to_string(px) + " " +
                   std::to_string(py) + " 2>&1");
    ASSERT_TRUE(eventually([&] {
        const std::vector<uint32_t> now = desktop_screenshot(x.name(), dir.file("now.rgb"));
        for (int y = place.y + py - reach; y < place.y + py + reach; ++y)
            for (int column = place.x + px - reach; column < place.x + px + reach; ++column) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(x.width()) + static_cast<size_t>(column);
                if (at < now.size() && at < before.size() && now[at] != before[at]) return true;
            }
        return false;
    })) << "the box does not follow the pointer";
    command_output(on_display + "xdotool windowfocus --sync " + window + " key Escape 2>&1");
    ASSERT_TRUE(eventually([&] { return desktop_shown(tmux); })) << tmux.row(0);
    ASSERT_TRUE(wait_for_desktop(tmux));
    EXPECT_TRUE(eventually([&] {
        return command_output(on_display + "xdotool search --onlyvisible --class '^kelmora$' 2>/dev/null").empty();
    }));
    tmux.keys("M-o");
    tmux.keys("s");
    ASSERT_TRUE(tmux.wait_for("Width  640"));
    EXPECT_TRUE(tmux.shows("Height  480"));
    tmux.keys("Escape");
    tmux.keys("M-x");
    ASSERT_TRUE(tmux.ended());
    EXPECT_EQ(tmux.exit_code(), 0);
    EXPECT_TRUE(tmux.modes_restored());
}

}  // namespace
