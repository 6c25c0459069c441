// A virtual X display for tests of the real window: Xvfb for the desktop, xdotool for
// the user's keys and clicks, ImageMagick's import for screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool have_program(const char* name);
std::string output_of(const std::string& command);
void pause_ms(int ms);

class VirtualDisplay {
public:
    explicit VirtualDisplay(int width = 1024, int height = 768) : width_(width), height_(height) {}
    // Starts Xvfb on a free display number and points DISPLAY at it.
    bool start();
    void stop();
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return display_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    pid_t pid_ = -1;
    std::string display_;
};

// The whole desktop as 0xRRGGBB, row by row; empty when it could not be taken.
std::vector<uint32_t> desktop_screenshot(const std::string& display, const std::string& path);

// A window's place on the desktop and the size of its inside.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};
// From xdotool, on the display DISPLAY names; false while the window has none.
bool window_geometry(const std::string& window_id, WindowGeometry& geometry);

// Whether any pixel of the rectangle (in desktop pixels) is not black.
bool any_lit(const std::vector<uint32_t>& desktop, int desktop_width, int x, int y, int width, int height);
