// The picture a screen or saver file must show, computed on the headless screen in the
// test's own process: what a real window's screenshot is compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Renders `par` (a file in `dir`) once, headless, and returns its visible screen as
// 0xRRGGBB pixels; the program state and the screen are left as a fresh start finds them.
std::vector<uint32_t> headless_picture(const std::string& dir, const std::string& par);
