/*
 * Holds the text screen as character and attribute pairs and decides when the terminal shows them.
 * Writes through vid_ptr land in g_text and appear when text_screen_present runs, either called
 * directly or through the key pump. Setting the text mode takes the terminal, provided
 * text_screen_attach came first and headless is off. text_screen_release hands the terminal back
 * but leaves the cells and the attachment as they are.
 */
#include "platform/text_mode.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#if KELMORA_HAVE_TERM
#include "platform/term/term_screen.h"
#endif

namespace {

// The cell memory with its cursor, and where it is shown.
struct TextScreen {
    uint8_t cells[TEXT_CELL_BYTES] = {};
    TextCursor cursor;
    bool headless = false;
    bool attached = false;
    bool on_terminal = false;
};
TextScreen g_text;

constexpr uint8_t BLANK = ' ';
constexpr uint8_t LIGHT_GREY_ON_BLACK = 0x07;

void blank_cells() {
    for (int cell = 0; cell < TEXT_CELL_COUNT; ++cell) {
        g_text.cells[2 * cell] = BLANK;
        g_text.cells[2 * cell + 1] = LIGHT_GREY_ON_BLACK;
    }
}

#if KELMORA_HAVE_TERM
// While the cells are on the terminal, every keyboard poll shows them first.
void terminal_key_pump(bool wait) {
    text_screen_present();
    term_screen_read_keys(wait);
}
#endif

void take_terminal() {
#if KELMORA_HAVE_TERM
    // A repeated mode set while the cells are already shown must not start curses again.
    if (g_text.on_terminal || !term_screen_usable()) return;
    std::string why;
    if (!term_screen_begin(why)) {
        con_printf("Cannot open the terminal screen: %s\n", con_name(why).c_str());
        sys_exit(1);
    }
    g_text.on_terminal = true;
    // The pump reads keys through curses, so it is installed only once curses has started;
    // text_screen_release removes it.
    kb_set_pump(terminal_key_pump);
#endif
}

void show_cells() {
    if (!g_text.attached || g_text.headless) return;
    take_terminal();
    // No terminal to draw on: keys still come from standard input, one byte each.
    if (!g_text.on_terminal) kb_console_begin();
}

}  // namespace

uint8_t* const vid_ptr = g_text.cells;

void video_bios_set_text_mode() {
    blank_cells();
    g_text.cursor = TextCursor{};
    show_cells();
}

void video_bios_set_cursor(uint8_t page, uint8_t row, uint8_t column) {
    if (page != 0) return;
    g_text.cursor.row = row;
    g_text.cursor.column = column;
}

TextCursor text_cursor() { return g_text.cursor; }

bool text_cursor_visible() {
    // Row 25 has cells in the margin, yet a cursor there counts as hidden because 25 is not below
    // TEXT_ROWS.
    return g_text.cursor.row >= 0 && g_text.cursor.row < TEXT_ROWS && g_text.cursor.column >= 0 && g_text.cursor.column < TEXT_COLUMNS;
}

void text_screen_attach() { g_text.attached = true; }

void text_screen_release() {
#if KELMORA_HAVE_TERM
    if (!g_text.on_terminal) return;
    term_screen_end();
    g_text.on_terminal = false;
    kb_set_pump(nullptr);
#endif
}

void text_screen_present() {
#if KELMORA_HAVE_TERM
    if (g_text.on_terminal) term_screen_draw(g_text.cells, g_text.cursor, text_cursor_visible());
#endif
}

void text_screen_use_headless(bool on) {
    g_text.headless = on;
    if (on) text_screen_release();
}
