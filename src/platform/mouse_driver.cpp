/*
 * Answers interrupt 33h from one global driver record, which the backend's pointer, motion, button
 * and wheel events keep current. Events arrive in mode pixels and are stored as virtual-screen
 * positions or mickeys. int33h polls the screen before it answers, so that the record is up to
 * date. Several reads use up what they report: latched buttons, wheel steps, whole mickeys and
 * press or release counts. A reset replaces the driver record but keeps the event count, the
 * presence and the reset answer, which lie beside it.
 */
#include "platform/mouse_driver.h"

#include <cmath>
#include <string>

#include "platform/graphics_backend.h"
#include "platform/graphics_screen.h"

namespace {

// Counts since the program last asked, and where the latest press and release happened. Reading
// clears a count but leaves its position.
struct ButtonRecord {
    uint16_t presses = 0, releases = 0;
    int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
};

struct Driver {
    MouseDriverState state;
    int held = 0;     // buttons down now
    int latched = 0;  // buttons that went down since the last position read
    ButtonRecord buttons[3];
    double mickeys_x = 0, mickeys_y = 0;
    double pointer_x = 0, pointer_y = 0;  // mode pixels
    bool wheel_asked = false;  // the program asked for the wheel (function 11h)
    int wheel = 0;             // steps since the last position read, negative away from the user
};

// The driver, and what its reset reports and where it finds a mouse.
struct MouseStandIn {
    Driver driver;
    uint64_t events = 0;  // every pointer, motion and button event ever received
    MousePresence presence = MousePresence::FromDisplay;
    uint16_t reset_status = 0xFFFF;
    uint16_t button_count = 3;
};
MouseStandIn g_mouse;

// A forced presence wins; otherwise the backend is asked afresh at each call, and its reason for a
// refusal is dropped.
bool installed() {
    if (g_mouse.presence != MousePresence::FromDisplay) return g_mouse.presence == MousePresence::Installed;
    std::string why;
    return graphics_backend().display_available(why);
}

bool tall_screen() { return screen_mode().graphics && screen_mode().height > 200; }

// The virtual screen of the current mode: 640 × 200 for text mode, as drivers had it.
void virtual_extent(int& width, int& height) {
    const ScreenMode& mode = screen_mode();
    if (!mode.graphics) {
        width = 640;
        height = 200;
        return;
    }
    width = mode.width * 2;
    // Rounded up so that the last row of an odd height still fits: 201 rows give 101, and row 200
    // halves to 100, the highest y allowed.
    height = tall_screen() ? (mode.height + 1) / 2 : mode.height;
}

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void clamp_position() {
    MouseDriverState& s = g_mouse.driver.state;
    s.x = clamp(s.x, s.min_x, s.max_x);
    s.y = clamp(s.y, s.min_y, s.max_y);
}

// The limits are inclusive: a 320 × 480 mode gets x from 0 to 639 and y from 0 to 239.
void full_limits() {
    int width, height;
    virtual_extent(width, height);
    MouseDriverState& s = g_mouse.driver.state;
    s.min_x = 0;
    s.max_x = width - 1;
    s.min_y = 0;
    s.max_y = height - 1;
}

// Hides add up while shows stop at 0: after two hides from 0 the level is −2 and two shows are
// needed. The backend hears of it only when visibility really changes.
void set_cursor_level(int level) {
    MouseDriverState& s = g_mouse.driver.state;
    bool was_shown = s.cursor_level >= 0;
    s.cursor_level = level > 0 ? 0 : level;
    bool shown = s.cursor_level >= 0;
    if (shown != was_shown) graphics_backend().show_cursor(shown);
}

void reset_driver() {
    g_mouse.driver = Driver{};
    full_limits();
    MouseDriverState& s = g_mouse.driver.state;
    // The centre of the virtual screen: 320, 100 in text mode.
    s.x = (s.max_x + 1) / 2;
    s.y = (s.max_y + 1) / 2;
    // Called directly because the fresh state already says hidden, so set_cursor_level would see
    // no change to pass on.
    graphics_backend().show_cursor(false);
}

// Reading clears the latch, so a click already released is reported once, while a button still
// down keeps being reported through `held`.
uint16_t reported_buttons() {
    uint16_t state = static_cast<uint16_t>(g_mouse.driver.held | g_mouse.driver.latched);
    g_mouse.driver.latched = 0;
    return state;
}

// Compared as signed words, so FFFFh counts as −1 and is the lower one. The swap happens in the
// caller's registers.
void swap_if_reversed(uint16_t& low, uint16_t& high) {
    if (static_cast<int16_t>(low) > static_cast<int16_t>(high)) {
        uint16_t t = low;
        low = high;
        high = t;
    }
}

// Mickeys are counted whole; the fraction stays for the next read.
int16_t take_mickeys(double& counter) {
    // Truncation works towards zero in both directions: 3.75 reports 3 and keeps 0.75, −2.5
    // reports −2 and keeps −0.5.
    double whole = std::trunc(counter);
    counter -= whole;
    return static_cast<int16_t>(static_cast<long>(whole));
}

// BX picks the button and returns the count. AX holds only the buttons down now, without the
// latch, so a finished click shows up in the counts alone. A button number above 2 gets zeros.
void button_status(MouseRegisters& r, bool presses) {
    int index = r.bx;
    r.ax = static_cast<uint16_t>(g_mouse.driver.held);
    if (index < 0 || index > 2) {
        r.bx = r.cx = r.dx = 0;
        return;
    }
    ButtonRecord& b = g_mouse.driver.buttons[index];
    r.bx = presses ? b.presses : b.releases;
    r.cx = static_cast<uint16_t>(presses ? b.press_x : b.release_x);
    r.dx = static_cast<uint16_t>(presses ? b.press_y : b.release_y);
    (presses ? b.presses : b.releases) = 0;
}

}  // namespace

// Functions without a case leave the registers as they came. The reference `s` stays valid across
// a reset, which assigns to the same object.
void int33h(MouseRegisters& r) {
    screen_poll();  // the pointer moves with the window's events
    MouseDriverState& s = g_mouse.driver.state;
    switch (r.ax) {
        case 0x00:
            if (!installed()) {
                r.ax = 0;
                return;
            }
            reset_driver();
            r.ax = g_mouse.reset_status;
            r.bx = g_mouse.button_count;
            break;
        case 0x01: set_cursor_level(s.cursor_level + 1); break;
        case 0x02: set_cursor_level(s.cursor_level - 1); break;
        case 0x03:
            r.bx = reported_buttons();
            if (g_mouse.driver.wheel_asked) {
                // The wheel's steps since the last read in BH, as a signed byte.
                const int steps = clamp(g_mouse.driver.wheel, -128, 127);
                // Steps beyond a signed byte wait for the next read: 200 reports 127 and leaves
                // 73.
                g_mouse.driver.wheel -= steps;
                // One step away from the user is −1, so with the left button held BX reads FF01h.
                r.bx = static_cast<uint16_t>(r.bx | (static_cast<uint8_t>(steps) << 8));
            }
            r.cx = static_cast<uint16_t>(s.x);
            r.dx = static_cast<uint16_t>(s.y);
            break;
        case 0x04:
            s.x = static_cast<int16_t>(r.cx);
            s.y = static_cast<int16_t>(r.dx);
            clamp_position();
            break;
        case 0x05: button_status(r, true); break;
        case 0x06: button_status(r, false); break;
        case 0x07:
            swap_if_reversed(r.cx, r.dx);
            s.min_x = static_cast<int16_t>(r.cx);
            s.max_x = static_cast<int16_t>(r.dx);
            // The new limits may exclude the present position, so the pointer is pulled inside at
            // once.
            clamp_position();
            break;
        case 0x08:
            swap_if_reversed(r.cx, r.dx);
            s.min_y = static_cast<int16_t>(r.cx);
            s.max_y = static_cast<int16_t>(r.dx);
            clamp_position();
            break;
        case 0x09:
            s.hot_x = r.bx;
            s.hot_y = r.cx;
            s.mask_segment = r.es;
            s.mask_offset = r.dx;
            break;
        case 0x0A:
            s.text_cursor_type = r.bx;
            s.screen_mask = r.cx;
            s.cursor_mask = r.dx;
            break;
        case 0x0B:
            r.cx = static_cast<uint16_t>(take_mickeys(g_mouse.driver.mickeys_x));
            r.dx = static_cast<uint16_t>(take_mickeys(g_mouse.driver.mickeys_y));
            break;
        case 0x0C:
            s.event_mask = r.cx;
            s.event_segment = r.es;
            s.event_offset = r.dx;
            break;
        case 0x0D: s.light_pen = true; break;
        case 0x0E: s.light_pen = false; break;
        case 0x0F:
            // A zero or negative ratio is ignored and the former one stays, each axis on its own.
            if (static_cast<int16_t>(r.cx) > 0) s.ratio_x = static_cast<int16_t>(r.cx);
            if (static_cast<int16_t>(r.dx) > 0) s.ratio_y = static_cast<int16_t>(r.dx);
            break;
        case 0x10:
            s.protect_x1 = static_cast<int16_t>(r.cx);
            s.protect_y1 = static_cast<int16_t>(r.dx);
            s.protect_x2 = static_cast<int16_t>(r.si);
            s.protect_y2 = static_cast<int16_t>(r.di);
            break;
        case 0x11:
            // The wheel API of CuteMouse: "WM", a wheel in bit 0 of CX; from now on
            // function 3 reports the wheel's steps in BH.
            r.ax = 0x574D;
            r.bx = 0;
            r.cx = 1;
            // Lasts until the next reset, which clears it with the rest of the driver record.
            g_mouse.driver.wheel_asked = true;
            break;
        case 0x12:
            s.large_cursor_bx = r.bx;
            s.large_cursor_cx = r.cx;
            s.mask_segment = r.es;
            s.mask_offset = r.dx;
            r.ax = 0xFFFF;
            break;
        case 0x13: s.doublespeed_threshold = r.dx ? r.dx : 64; break;
        default: break;
    }
}

void dos_get_interrupt_vector(uint8_t vector, uint16_t& segment, uint16_t& offset) {
    segment = offset = 0;
    if (vector == 0x33 && installed()) {
        // Any address other than 0:0 says "a driver is here"; nothing ever jumps to it.
        segment = 0xC800;
        offset = 0x0033;
    }
}

void mouse_driver_set_presence(MousePresence presence) { g_mouse.presence = presence; }

void mouse_driver_set_reset_answer(uint16_t status, uint16_t buttons) {
    g_mouse.reset_status = status;
    g_mouse.button_count = buttons;
}

// The event count is left alone, so a caller comparing counts never sees it fall. The limits
// return to the 640 × 200 defaults, whatever the screen mode.
void mouse_driver_unload() {
    g_mouse.driver = Driver{};
    g_mouse.presence = MousePresence::FromDisplay;
    g_mouse.reset_status = 0xFFFF;
    g_mouse.button_count = 3;
}

uint64_t mouse_driver_events() { return g_mouse.events; }

void mouse_driver_pointer(double mode_x, double mode_y) {
    ++g_mouse.events;
    g_mouse.driver.pointer_x = mode_x;
    g_mouse.driver.pointer_y = mode_y;
    MouseDriverState& s = g_mouse.driver.state;
    // Floored before doubling, so that halving gives the same column back: 10.7 becomes 10, stored
    // as 20.
    int column = static_cast<int>(std::floor(mode_x));
    int row = static_cast<int>(std::floor(mode_y));
    s.x = column * 2;
    s.y = tall_screen() ? row / 2 : row;
    clamp_position();
}

// Motion feeds the mickey counters only and does not move the position. At the default ratios, 10
// pixels right add 10 × 2 × 8 / 8 = 20 mickeys; 10 pixels down on a tall screen add 5 × 16 / 8 =
// 10.
void mouse_driver_motion(double mode_dx, double mode_dy) {
    ++g_mouse.events;
    const MouseDriverState& s = g_mouse.driver.state;
    double virtual_dx = mode_dx * 2;
    double virtual_dy = tall_screen() ? mode_dy / 2 : mode_dy;
    g_mouse.driver.mickeys_x += virtual_dx * s.ratio_x / 8.0;
    g_mouse.driver.mickeys_y += virtual_dy * s.ratio_y / 8.0;
}

void mouse_driver_wheel(int steps_up) {
    ++g_mouse.events;
    // The sign turns here: events count steps away from the user as positive, the driver as
    // negative.
    g_mouse.driver.wheel -= steps_up;
}

void mouse_driver_button(int button, bool down) {
    if (button < 0 || button > 2) return;
    ++g_mouse.events;
    int bit = 1 << button;
    ButtonRecord& b = g_mouse.driver.buttons[button];
    const MouseDriverState& s = g_mouse.driver.state;
    if (down) {
        // A repeated down event for a held button is not a second press and keeps the first
        // position.
        if (!(g_mouse.driver.held & bit)) {
            ++b.presses;
            b.press_x = s.x;
            b.press_y = s.y;
        }
        g_mouse.driver.held |= bit;
        g_mouse.driver.latched |= bit;
    } else {
        // A release whose press is not on record, as after a reset in mid-click, is not counted.
        if (g_mouse.driver.held & bit) {
            ++b.releases;
            b.release_x = s.x;
            b.release_y = s.y;
        }
        g_mouse.driver.held &= ~bit;
    }
}

// The new mode must already be in screen_mode(), which the limits are computed from. Buttons,
// mickeys, wheel and cursor level carry over.
void mouse_driver_mode_changed() {
    full_limits();
    MouseDriverState& s = g_mouse.driver.state;
    s.x = (s.max_x + 1) / 2;
    s.y = (s.max_y + 1) / 2;
}

const MouseDriverState& mouse_driver_state() { return g_mouse.driver.state; }
