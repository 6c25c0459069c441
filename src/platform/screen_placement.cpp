/*
 * Holds the one placement setting that the window code reads, and turns a window id given as text
 * into a number, checking each character itself.
 */
#include "platform/screen_placement.h"

#include <cctype>

namespace {

ScreenPlacement g_placement;

constexpr uint64_t LARGEST_WINDOW_ID = 0xFFFFFFFFu;

}  // namespace

const ScreenPlacement& screen_placement() { return g_placement; }
void screen_set_placement(const ScreenPlacement& placement) { g_placement = placement; }
bool screen_in_host_window() { return g_placement.host != HostWindow::none; }

bool parse_window_id(const std::string& text, uint64_t& id) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    // A bare "0x" counts as decimal and fails at the x. Ten digits suffice for 4294967295; longer
    // text is refused even if it is only leading zeros.
    if (digits.empty() || digits.size() > 10) return false;
    uint64_t value = 0;
    for (char c : digits) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return false;
        const unsigned digit = std::isdigit(u) ? unsigned(u - '0') : unsigned(std::tolower(u) - 'a' + 10);
        value = value * (hex ? 16 : 10) + digit;
        if (value > LARGEST_WINDOW_ID) return false;
    }
    if (value == 0) return false;
    id = value;
    return true;
}
