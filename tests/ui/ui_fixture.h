// Every menu test starts from the same place: a fresh program and interface state, an
// empty tracked heap, text cells in memory only, the headless screen (whose speaker
// records its tones) and a keyboard fed by a script. The script hands the program one
// batch of keys each time it waits for a key and keeps a picture of the screen as it
// was at that moment, so a test can look at a window while it is open.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/render.h"
#include "state/program_state.h"
#include "platform/console.h"
#include "platform/graphics_backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/keyboard.h"
#include "platform/text_mode.h"
#include "platform/tracked_heap.h"
#include "support/program_layers.h"
#include "ui/menu_commands.h"
#include "ui/text_screen.h"
#include "ui/ui_keys.h"
#include "ui/ui_state.h"

// Keys as the BIOS gives them.
inline std::vector<uint8_t> ext(uint8_t scan) { return {0, scan}; }
inline std::vector<uint8_t> chars(const std::string& text) { return {text.begin(), text.end()}; }
inline std::vector<uint8_t> enter() { return {13}; }
inline std::vector<uint8_t> esc() { return {27}; }
inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline const std::vector<uint8_t> ALT_F = ext(SCAN_ALT_F);
inline const std::vector<uint8_t> ALT_R = ext(SCAN_ALT_R);
inline const std::vector<uint8_t> ALT_O = ext(SCAN_ALT_O);
inline const std::vector<uint8_t> ALT_X = ext(SCAN_ALT_X);
inline const std::vector<uint8_t> UP = ext(SCAN_UP);
inline const std::vector<uint8_t> DOWN = ext(SCAN_DOWN);
inline const std::vector<uint8_t> LEFT = ext(SCAN_LEFT);
inline const std::vector<uint8_t> RIGHT = ext(SCAN_RIGHT);
inline const std::vector<uint8_t> HOME = ext(SCAN_HOME);
inline const std::vector<uint8_t> END = ext(SCAN_END);
inline const std::vector<uint8_t> F3 = ext(SCAN_F3);

// The 80 × 26 cells (with the margin row) at one moment.
struct ScreenShot {
    std::vector<uint8_t> cells;
    TextCursor cursor;

    uint8_t ch(int x, int y) const { return cells[static_cast<size_t>(2 * (80 * y + x))]; }
    uint8_t attr(int x, int y) const { return cells[static_cast<size_t>(2 * (80 * y + x) + 1)]; }
    // Columns x…x + n − 1 of row y as UTF-8 text.
    std::string text(int x, int y, int n) const {
        std::string out;
        for (int i = 0; i < n; ++i) out += cp437_to_utf8(ch(x + i, y) == 0 ? ' ' : ch(x + i, y));
        return out;
    }
    std::string row(int y) const { return text(0, y, 80); }
};

inline ScreenShot screen_now() {
    ScreenShot shot;
    shot.cells.assign(vid_ptr, vid_ptr + TEXT_CELL_BYTES);
    shot.cursor = text_cursor();
    return shot;
}

// The scripted keyboard: batch k is handed over at the program's k-th wait for a key.
struct KeyScript {
    std::vector<std::vector<uint8_t>> batches;
    size_t next = 0;
    std::vector<ScreenShot> waits;  // the screen at every wait, in order
};

inline KeyScript& key_script() {
    static KeyScript script;
    return script;
}

inline void scripted_pump(bool wait) {
    if (!wait) return;
    KeyScript& script = key_script();
    script.waits.push_back(screen_now());
    if (script.next < script.batches.size()) {
        for (uint8_t code : script.batches[script.next]) kb_push(code);
        ++script.next;
    } else {
        kb_mark_input_ended(true);  // the script is done: no key can come any more
    }
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_program_layers();
        headless_select();
        text_screen_use_headless(true);
        set_menu_render(render);
        key_script() = KeyScript{};
        kb_set_pump(scripted_pump);
    }
    void TearDown() override {
        kb_mark_input_ended(true);
        stop_program_layers();
    }

    // The keys of each wait, in turn; the script ends the input after the last.
    static void script(std::vector<std::vector<uint8_t>> batches) {
        key_script() = KeyScript{};
        key_script().batches = std::move(batches);
    }
    static const std::vector<ScreenShot>& waits() { return key_script().waits; }
};
