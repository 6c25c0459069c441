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
