/*
 * Draws the parts of a dialog straight into the screen's cells and edits one line of number text
 * in place. Opening a window saves the cells it will cover in the dialog slot; nothing here puts
 * them back, so that is left to the caller. The editor works on its own copy of the text, and the
 * caller's buffer is written only when Enter accepts the edit.
 */
#include "ui/dialog_widgets.h"

#include <cstring>

#include "ui/screen_blocks.h"
#include "ui/text_screen.h"
#include "ui/ui_keys.h"
#include "ui/ui_state.h"

namespace {

// Code page 437 double frame, and the half blocks of a button's shadow.
constexpr uint8_t FRAME_TOP_LEFT = 0xC9, FRAME_TOP_RIGHT = 0xBB, FRAME_BOTTOM_LEFT = 0xC8;
constexpr uint8_t FRAME_BOTTOM_RIGHT = 0xBC, FRAME_HORIZONTAL = 0xCD, FRAME_VERTICAL = 0xBA;
constexpr uint8_t LOWER_HALF_BLOCK = 0xDC, UPPER_HALF_BLOCK = 0xDF;

// The editor's own buffer: 80 characters and the terminator.
constexpr int EDIT_BUFFER = 81;
// The caller's buffer holds at most this many characters.
constexpr int EDIT_TEXT_LIMIT = DIALOG_TEXT_BUFFER - 1;

int16_t length_of(const char* text) { return static_cast<int16_t>(std::strlen(text)); }

// Changes the attribute alone, so the text under a shadow stays readable.
void shadow_cell(int x, int y) { set_cell_attr(static_cast<int16_t>(x), static_cast<int16_t>(y), ATTR_SHADOW); }

// The text in buffer always ends in a terminator, and p is both the index of the next character
// and the cursor's distance from x. Moving right can carry p past the end of the text.
struct Editor {
    int16_t x, y, max;
    char buffer[EDIT_BUFFER] = {};
    int p = 0;

    int length() const { return static_cast<int>(std::strlen(buffer)); }
    void place_cursor() const { locate(static_cast<int16_t>(x + p), y); }

    // The character replaces the one at p and ends the text there; past the end of the
    // text it is not part of it. The field is redrawn from its start without blanking,
    // so whatever followed stays on the screen until the field is drawn again.
    void store(char c) {
        if (p >= EDIT_TEXT_LIMIT) return;  // the caller's buffer has no room beyond this
        buffer[p] = c;
        buffer[p + 1] = '\0';
        d_printf(x, y, ATTR_FIELD, "%s", buffer);
        // With max 8 the cursor stops at index 6, where get_input takes no more digits, so digits
        // fill indexes 0 to 5. As the text starts one cell inside the field, index 6 is the
        // field's last cell.
        if (p < max - 2) ++p;
        place_cursor();
    }

    void move(uint8_t scan) {
        switch (scan) {
            case SCAN_HOME: p = 0; break;
            case SCAN_LEFT:
                if (p > 0) --p;
                break;
            case SCAN_RIGHT:
                // Stops one position earlier than typing does and does not look at the text's
                // length.
                if (p < max - 3) ++p;
                break;
            case SCAN_END: p = length(); break;
            default: return;
        }
        place_cursor();
    }

    void backspace() {
        // Deletes only at the end of the text, where cutting the last character moves no others;
        // elsewhere the key does nothing.
        if (p != length() || p == 0) return;
        --p;
        buffer[p] = '\0';
        d_printf(static_cast<int16_t>(x + p), y, ATTR_FIELD, " ");
        place_cursor();
    }
};

}  // namespace

// The save comes before any drawing, or the window itself would be saved. For columns 10 to 50 and
// rows 5 to 15, the shadow reaches column 52 and row 16, and the saved area column 53 and row 18.
void draw_window(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const char* title) {
    UiState& u = ui_state();
    get_mem_block(u.dialog_block, x1, y1, static_cast<int16_t>(x2 + 3), static_cast<int16_t>(y2 + 3));
    fill_block(static_cast<int16_t>(x1 + 1), static_cast<int16_t>(y1 + 1), static_cast<int16_t>(x2 - 1),
               static_cast<int16_t>(y2 - 1), ' ', ATTR_TEXT);
    fill_block(static_cast<int16_t>(x1 + 1), y1, static_cast<int16_t>(x2 - 1), y1, FRAME_HORIZONTAL, ATTR_FRAME);
    fill_block(static_cast<int16_t>(x1 + 1), y2, static_cast<int16_t>(x2 - 1), y2, FRAME_HORIZONTAL, ATTR_FRAME);
    fill_block(x1, static_cast<int16_t>(y1 + 1), x1, static_cast<int16_t>(y2 - 1), FRAME_VERTICAL, ATTR_FRAME);
    fill_block(x2, static_cast<int16_t>(y1 + 1), x2, static_cast<int16_t>(y2 - 1), FRAME_VERTICAL, ATTR_FRAME);
    fill_block(x1, y1, x1, y1, FRAME_TOP_LEFT, ATTR_FRAME);
    fill_block(x2, y1, x2, y1, FRAME_TOP_RIGHT, ATTR_FRAME);
    fill_block(x1, y2, x1, y2, FRAME_BOTTOM_LEFT, ATTR_FRAME);
    fill_block(x2, y2, x2, y2, FRAME_BOTTOM_RIGHT, ATTR_FRAME);
    // Drawn over the finished top edge. Between columns 10 and 50 an eight-letter title gives 30 -
    // 4 = 26: a blank there, the text in 27 to 34 and a blank in 35.
    d_printf(static_cast<int16_t>((x1 + x2) / 2 - length_of(title) / 2), y1, ATTR_FRAME, " %s ", title);
    // The shadow begins one row below the top and two columns in from the left, as if the window
    // stood above the screen.
    for (int y = y1 + 1; y <= y2 + 1; ++y) {
        shadow_cell(x2 + 1, y);
        shadow_cell(x2 + 2, y);
    }
    for (int x = x1 + 2; x <= x2 + 1; ++x) shadow_cell(x, y2 + 1);
}

void draw_button(int16_t x, int16_t y, const char* text, int16_t focused) {
    const int16_t length = length_of(text);
    // Short texts share a face of 8 cells: "OK" starts at x + 3 and a six-letter text at x + 1.
    // From seven letters on, the face grows to leave a blank on either side.
    const int16_t w = length > 6 ? static_cast<int16_t>(length + 2) : int16_t{8};
    fill_block(x, y, static_cast<int16_t>(x + w - 1), y, ' ', ATTR_BUTTON);
    d_printf(static_cast<int16_t>(x + w / 2 - length / 2), y, focused == 1 ? ATTR_BUTTON_FOCUSED : ATTR_BUTTON, "%s",
             text);
    // Half blocks make a shadow half a row high: one beside the face, then a row beneath it
    // shifted right by one.
    set_cell_char(static_cast<int16_t>(x + w), y, LOWER_HALF_BLOCK);
    for (int column = x + 1; column <= x + w; ++column)
        set_cell_char(static_cast<int16_t>(column), static_cast<int16_t>(y + 1), UPPER_HALF_BLOCK);
}

void draw_input(int16_t x, int16_t y, const char* label, const char* value, int16_t width, int16_t focused) {
    d_printf(x, y, focused != 0 ? ATTR_FRAME : ATTR_TEXT, "%s", label);
    // A six-letter label at column 5 puts the field at 12 and the value at 13. An editor that is
    // to cover the value must start at that second column.
    const auto field = static_cast<int16_t>(x + length_of(label) + 1);
    fill_block(field, y, static_cast<int16_t>(field + width - 1), y, ' ', ATTR_FIELD);
    d_printf(static_cast<int16_t>(field + 1), y, ATTR_FIELD, "%s", value);
}

int16_t get_input(int16_t x, int16_t y, char* text, int16_t max, int16_t allow_minus, int16_t allow_point) {
    Editor editor{x, y, max};
    // strncpy adds no terminator when the text fills the limit; the zero-filled buffer, which is
    // longer, supplies it.
    std::strncpy(editor.buffer, text, EDIT_TEXT_LIMIT);
    editor.p = editor.length();
    d_printf(x, y, ATTR_FIELD, "%s", editor.buffer);
    editor.place_cursor();
    for (;;) {
        UiKey key = ui_read_key();
        if (key.ended || (!key.extended && key.code == KEY_ESC_CODE)) {
            locate(CURSOR_PARK_X, CURSOR_PARK_Y);
            return 0;
        }
        if (key.extended) {
            editor.move(key.scan);
            continue;
        }
        const char c = static_cast<char>(key.code);
        if (key.code == KEY_ENTER_CODE) {
            locate(CURSOR_PARK_X, CURSOR_PARK_Y);
            // At most 79 characters and the terminator, which just fits the caller's 80 bytes.
            std::memcpy(text, editor.buffer, static_cast<size_t>(editor.length()) + 1);
            return 1;
        }
        if (key.code == KEY_BACKSPACE_CODE) {
            editor.backspace();
        } else if (c == '-') {
            // Storing ends the text at that place, so a minus typed at the start of "42" leaves
            // only "-".
            if (editor.p == 0 && allow_minus == 1) editor.store(c);
        } else if (c == '.') {
            // Looks through the whole text, including a part after the cursor that storing would
            // cut off.
            if (allow_point == 1 && !std::strchr(editor.buffer, '.')) editor.store(c);
        } else if (c >= '0' && c <= '9') {
            if (editor.p < max - 2) editor.store(c);
        }
    }
}
