#include "platform/term/term_screen.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/pc_keys.h"
#include "platform/process.h"
#include "platform/term/cell_glyphs.h"

namespace {

SCREEN* g_screen = nullptr;
bool g_on = false;
volatile std::sig_atomic_t g_restore_pending = 0;  // the exit hook has a terminal to restore
bool g_utf8 = false;
int g_colours = 0;  // 16, 8, or 0 for a terminal without colour
termios g_saved_modes{};
bool g_modes_saved = false;
char g_leave_sequence[256] = {};
size_t g_leave_length = 0;

uint8_t g_shown[TEXT_SCREEN_BYTES] = {};
bool g_shown_valid = false;
bool g_too_small_shown = false;
int g_empty_reads = 0;
int g_pushed = 0;  // keys handed to the keyboard queue by this read

void push(uint8_t code) {
    kb_push(code);
    ++g_pushed;
}
void push_extended(uint8_t scan_code) {
    kb_push_extended(scan_code);
    ++g_pushed;
}

constexpr int ESCAPE_DELAY_MS = 25;

// Runs from the exit hooks, also inside SIGTERM and SIGHUP: only write and tcsetattr.
void restore_terminal_at_exit() {
    if (!g_restore_pending) return;
    g_restore_pending = 0;
    if (g_leave_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, g_leave_sequence, g_leave_length);
        (void)ignored;
    }
    if (g_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_modes);
}

void add_leave_string(const char* capability) {
    char* text = tigetstr(const_cast<char*>(capability));
    if (!text || text == reinterpret_cast<char*>(-1)) return;
    size_t length = std::strlen(text);
    if (g_leave_length + length >= sizeof g_leave_sequence) return;
    std::memcpy(g_leave_sequence + g_leave_length, text, length);
    g_leave_length += length;
}

// What endwin would send, kept ready for a way out that cannot call curses.
void prepare_leave_sequence() {
    g_leave_length = 0;
    add_leave_string("sgr0");
    add_leave_string("cnorm");
    add_leave_string("rmkx");
    add_leave_string("rmcup");
}

void set_up_colours() {
    g_colours = 0;
    if (!has_colors() || start_color() == ERR) return;
    if (COLORS >= 16 && COLOR_PAIRS > 128) {
        g_colours = 16;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 16; ++fg)
                init_pair(static_cast<short>(1 + fg + 16 * bg), static_cast<short>(pc_colour_to_terminal(fg)),
                          static_cast<short>(pc_colour_to_terminal(bg)));
    } else if (COLORS >= 8 && COLOR_PAIRS > 64) {
        g_colours = 8;
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg)
                init_pair(static_cast<short>(1 + fg + 8 * bg), static_cast<short>(pc_colour_to_terminal(fg)),
                          static_cast<short>(pc_colour_to_terminal(bg)));
    }
}

// Bright foregrounds take their own colours where the terminal has 16, bold otherwise.
attr_t cell_attributes(uint8_t attribute, short& pair) {
    int fg = attribute & 15;
    int bg = (attribute >> 4) & 7;
    if (g_colours == 16) {
        pair = static_cast<short>(1 + fg + 16 * bg);
        return A_NORMAL;
    }
    attr_t bold = (fg & 8) ? A_BOLD : A_NORMAL;
    if (g_colours == 8) {
        pair = static_cast<short>(1 + (fg & 7) + 8 * bg);
        return bold;
    }
    pair = 0;
    return bold | (bg != 0 ? A_REVERSE : A_NORMAL);
}

void draw_cell(int row, int column, uint8_t character, uint8_t attribute) {
    short pair = 0;
    attr_t attributes = cell_attributes(attribute, pair);
    wchar_t text[2] = {static_cast<wchar_t>(g_utf8 ? cp437_code_point(character)
                                                    : static_cast<char32_t>(cp437_ascii(character))),
                       L'\0'};
    cchar_t cell;
    setcchar(&cell, text, attributes, pair, nullptr);
    mvadd_wch(row, column, &cell);
}

bool terminal_too_small() { return LINES < TEXT_ROWS || COLS < TEXT_COLUMNS; }

void show_too_small() {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Please make this terminal at least %d x %d characters (it is %d x %d).", TEXT_COLUMNS,
                  TEXT_ROWS, COLS, LINES);
    int length = static_cast<int>(std::strlen(message));
    int column = COLS > length ? (COLS - length) / 2 : 0;
    curs_set(0);
    attrset(A_NORMAL);
    erase();
    mvaddnstr(LINES / 2, column, message, COLS - column);
    refresh();
    g_too_small_shown = true;
    g_shown_valid = false;
}

// The terminal may have changed size while curses was off (a shell, a render).
void adopt_current_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    if (size.ws_row != LINES || size.ws_col != COLS) resizeterm(size.ws_row, size.ws_col);
}

void push_press(const PcKeyPress& press) {
    uint8_t codes[2];
    int count = pc_key_codes(press, codes);
    if (count == 1) push(codes[0]);
    if (count == 2) push_extended(codes[1]);
}

void push_named(PcKey key, bool shift = false, bool ctrl = false) {
    PcKeyPress press;
    press.key = key;
    press.shift = shift;
    press.ctrl = ctrl;
    push_press(press);
}

// Curses names the keys without a character; the BIOS codes come from the same table
// as the window's keys.
void push_function_key(wint_t key) {
    switch (key) {
        case KEY_UP: push_named(PcKey::Up); return;
        case KEY_DOWN: push_named(PcKey::Down); return;
        case KEY_LEFT: push_named(PcKey::Left); return;
        case KEY_RIGHT: push_named(PcKey::Right); return;
        case KEY_HOME: case KEY_A1: push_named(PcKey::Home); return;
        case KEY_END: case KEY_C1: push_named(PcKey::End); return;
        case KEY_PPAGE: case KEY_A3: push_named(PcKey::PageUp); return;
        case KEY_NPAGE: case KEY_C3: push_named(PcKey::PageDown); return;
        case KEY_IC: push_named(PcKey::Insert); return;
        case KEY_DC: push_named(PcKey::Delete); return;
        case KEY_BTAB: push_named(PcKey::Tab, true); return;
        case KEY_BACKSPACE: push_named(PcKey::Backspace); return;
        case KEY_ENTER: push_named(PcKey::Enter); return;
        default: break;
    }
    // F13–F24 are the shifted F1–F12 in most terminal descriptions.
    for (int n = 1; n <= 24; ++n) {
        if (key != static_cast<wint_t>(KEY_F(n))) continue;
        int index = (n - 1) % 12;
        push_named(static_cast<PcKey>(static_cast<int>(PcKey::F1) + index), n > 12);
        return;
    }
}

void push_character(wint_t character) {
    if (character == 127) {
        push(8);  // the Backspace key of most terminals
    } else if (character < 128) {
        push(static_cast<uint8_t>(character));
    } else {
        uint8_t c = pc_char_from_unicode(static_cast<uint32_t>(character));
        if (c != 0) push(c);
    }
}

// Alt with a letter or a digit, as terminals send it: ESC and the key.
bool push_alt(wint_t character) {
    PcKeyPress press;
    press.alt = true;
    if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z'))
        press.key = PcKey::Letter;
    else if (character >= '0' && character <= '9')
        press.key = PcKey::Digit;
    else
        return false;
    press.letter = static_cast<char>(character);
    push_press(press);
    return true;
}

// A key sequence the terminal description does not name (ESC [ … final byte, or ESC O
// and one character) is dropped whole, so that its bytes never act as Esc and letters.
// False when the introducer came alone: then it was Alt with "[" or "O".
bool skip_unknown_sequence(wint_t introducer) {
    wint_t c = 0;
    if (wget_wch(stdscr, &c) == ERR) return false;
    if (introducer == 'O') return true;
    for (int guard = 0; guard < 32; ++guard) {
        if (c >= 0x40 && c <= 0x7E) return true;
        if (wget_wch(stdscr, &c) == ERR) return true;
    }
    return true;
}

// Everything curses holds already; the number of keys it returned (whether or not they
// mean anything to the program).
int drain_keys() {
    int returned = 0;
    wint_t key = 0;
    int kind = wget_wch(stdscr, &key);
    while (kind != ERR) {
        ++returned;
        if (kind == KEY_CODE_YES) {
            if (key == KEY_RESIZE)
                text_screen_present();
            else
                push_function_key(key);
            kind = wget_wch(stdscr, &key);
            continue;
        }
        if (key != 27) {
            push_character(key);
            kind = wget_wch(stdscr, &key);
            continue;
        }
        // Escape alone, or the start of Alt with a key: terminals send Alt+x as ESC x,
        // both bytes at once; curses has already waited the escape delay for them.
        wint_t next = 0;
        int next_kind = wget_wch(stdscr, &next);
        if (next_kind == OK && (next == '[' || next == 'O') && skip_unknown_sequence(next)) {
            kind = wget_wch(stdscr, &key);
            continue;
        }
        if (next_kind == OK && push_alt(next)) {
            kind = wget_wch(stdscr, &key);
            continue;
        }
        push(27);
        kind = next_kind;
        key = next;
    }
    return returned;
}

}  // namespace

bool term_screen_usable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

bool term_screen_begin(std::string& why) {
    if (g_on) return true;
    if (!g_screen) {
        // The terminal's character set; LC_NUMERIC stays "C", which number parsing needs.
        std::setlocale(LC_CTYPE, "");
        const char* codeset = nl_langinfo(CODESET);
        g_utf8 = codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
        g_modes_saved = tcgetattr(STDIN_FILENO, &g_saved_modes) == 0;
        g_screen = newterm(nullptr, stdout, stdin);
        if (!g_screen) {
            const char* type = std::getenv("TERM");
            why = std::string("the terminal type \"") + (type ? type : "") + "\" is not known";
            return false;
        }
        set_term(g_screen);
        // Cells are drawn where they belong or not at all: a terminal that cannot move
        // its cursor (a "dumb" one) cannot show the desktop.
        char* move_cursor = tigetstr(const_cast<char*>("cup"));
        if (!move_cursor || move_cursor == reinterpret_cast<char*>(-1)) {
            endwin();
            delscreen(g_screen);
            g_screen = nullptr;
            const char* type = std::getenv("TERM");
            why = std::string("the terminal type \"") + (type ? type : "") + "\" cannot place the cursor";
            return false;
        }
        cbreak();  // Ctrl-C stays a break
        noecho();
        nonl();
        intrflush(stdscr, FALSE);
        keypad(stdscr, TRUE);
        nodelay(stdscr, TRUE);
        meta(stdscr, TRUE);
        set_escdelay(ESCAPE_DELAY_MS);
        set_up_colours();
        prepare_leave_sequence();
        static bool hook_added = false;
        if (!hook_added) {
            sys_add_signal_safe_exit_hook(restore_terminal_at_exit);
            hook_added = true;
        }
    } else {
        // Back from a shell or a render: curses picks up where it left the terminal.
        reset_prog_mode();
        adopt_current_size();
        clearok(curscr, TRUE);
    }
    g_on = true;
    g_restore_pending = 1;
    g_shown_valid = false;
    g_too_small_shown = false;
    g_empty_reads = 0;
    curs_set(0);
    erase();
    refresh();
    return true;
}

void term_screen_end() {
    if (!g_on) return;
    curs_set(1);
    endwin();
    g_on = false;
    g_restore_pending = 0;
}

void term_screen_draw(const uint8_t* cells, TextCursor cursor, bool show_cursor) {
    if (!g_on) return;
    if (terminal_too_small()) {
        if (!g_too_small_shown) show_too_small();
        return;
    }
    if (g_too_small_shown) {
        g_too_small_shown = false;
        erase();
    }
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            int at = 2 * (row * TEXT_COLUMNS + column);
            if (g_shown_valid && g_shown[at] == cells[at] && g_shown[at + 1] == cells[at + 1]) continue;
            draw_cell(row, column, cells[at], cells[at + 1]);
        }
    }
    std::memcpy(g_shown, cells, TEXT_SCREEN_BYTES);
    g_shown_valid = true;
    if (show_cursor) {
        curs_set(1);
        move(cursor.row, cursor.column);
    } else {
        curs_set(0);
    }
    refresh();
}

void term_screen_read_keys(bool wait) {
    if (!g_on) return;
    g_pushed = 0;
    drain_keys();
    while (wait && g_pushed == 0) {
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        if (poll(&fd, 1, -1) < 0) return;  // a signal: a break or a new size, for the caller
        if (fd.revents & (POLLERR | POLLNVAL)) {
            kb_mark_input_ended(true);
            return;
        }
        if (drain_keys() > 0) {
            g_empty_reads = 0;
            continue;
        }
        // Readable or hung up, yet curses has nothing, time after time: the terminal is gone.
        if ((fd.revents & POLLHUP) || ++g_empty_reads >= 3) {
            kb_mark_input_ended(true);
            return;
        }
    }
}
