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
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/pc_keys.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/term/cell_glyphs.h"

namespace {

SCREEN* g_screen = nullptr;
bool g_on = false;
volatile std::sig_atomic_t g_restore_pending = 0;  // the exit hook has a terminal to restore
bool g_utf8 = false;
int g_colours = 0;  // 16, 8, or 0 for a terminal without colour
termios g_saved_modes{};
bool g_modes_saved = false;
termios g_curses_modes{};  // the modes curses runs the terminal in, for a resume
bool g_curses_modes_saved = false;
char g_leave_sequence[256] = {};
size_t g_leave_length = 0;
char g_enter_sequence[256] = {};
size_t g_enter_length = 0;
volatile std::sig_atomic_t g_suspended = 0;      // stopped with the terminal given back
volatile std::sig_atomic_t g_redraw_pending = 0;  // continued: the whole screen is sent again

uint8_t g_shown[TEXT_SCREEN_BYTES] = {};
bool g_shown_valid = false;
bool g_too_small_shown = false;
int g_too_small_columns = 0, g_too_small_rows = 0;  // the size the message names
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

void send(const char* bytes, size_t length) {
    if (length == 0) return;
    ssize_t ignored = write(STDOUT_FILENO, bytes, length);
    (void)ignored;
}

// The terminal as it was before curses, without curses: for the exit hooks, which also
// run inside signal handlers (only write and tcsetattr here).
void give_terminal_back() {
    send(g_leave_sequence, g_leave_length);
    if (g_modes_saved) signals_give_terminal_modes(g_saved_modes);
}

void restore_terminal_at_exit() {
    if (!g_restore_pending) return;
    g_restore_pending = 0;
    give_terminal_back();
}

// Ctrl-Z while curses is on: the shell gets the terminal as it was before the menus.
void suspend_screen() {
    if (!g_restore_pending || g_suspended) return;
    give_terminal_back();
    g_suspended = 1;
}

// SIGCONT in the foreground: curses' modes and screen back; the cells are sent again by
// the next draw, outside the handler.
void resume_screen() {
    if (!g_restore_pending || !g_suspended) return;
    g_suspended = 0;
    if (g_curses_modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &g_curses_modes);
    send(g_enter_sequence, g_enter_length);
    g_redraw_pending = 1;
}

void add_string(const char* capability, char* sequence, size_t size, size_t& length) {
    char* text = tigetstr(const_cast<char*>(capability));
    if (!text || text == reinterpret_cast<char*>(-1)) return;
    size_t add = std::strlen(text);
    if (length + add >= size) return;
    std::memcpy(sequence + length, text, add);
    length += add;
}

// What endwin would send, and what curses sent when it began, kept ready for ways out
// and back that cannot call curses.
void prepare_sequences() {
    g_leave_length = 0;
    for (const char* capability : {"sgr0", "cnorm", "rmkx", "rmcup"})
        add_string(capability, g_leave_sequence, sizeof g_leave_sequence, g_leave_length);
    g_enter_length = 0;
    for (const char* capability : {"smcup", "smkx", "civis"})
        add_string(capability, g_enter_sequence, sizeof g_enter_sequence, g_enter_length);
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

// The message in lines of at most `width` characters, broken between words where it can.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
    std::vector<std::string> pieces;
    std::string piece;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        if (!piece.empty() && piece.size() + 1 + word.size() > width) {
            pieces.push_back(piece);
            piece.clear();
        }
        if (!piece.empty()) piece += ' ';
        piece += word;
        while (piece.size() > width) {
            pieces.push_back(piece.substr(0, width));
            piece.erase(0, width);
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// Shown again whenever the size changes, however small the terminal has become.
void show_too_small() {
    char message[160];
    std::snprintf(message, sizeof message,
                  "Please make this terminal at least %d x %d characters (it is %d x %d).", TEXT_COLUMNS,
                  TEXT_ROWS, COLS, LINES);
    const std::vector<std::string> pieces = wrapped(message, static_cast<size_t>(COLS > 0 ? COLS : 1));
    const int count = static_cast<int>(pieces.size());
    const int first = count < LINES ? (LINES - count + 1) / 2 : 0;
    curs_set(0);
    attrset(A_NORMAL);
    erase();
    for (int n = 0; n < count && first + n < LINES; ++n) {
        const int length = static_cast<int>(pieces[static_cast<size_t>(n)].size());
        mvaddnstr(first + n, COLS > length ? (COLS - length) / 2 : 0, pieces[static_cast<size_t>(n)].c_str(), COLS);
    }
    refresh();
    g_too_small_shown = true;
    g_too_small_columns = COLS;
    g_too_small_rows = LINES;
    g_shown_valid = false;
}

// The terminal may have changed size while curses was off (a shell, a render).
void adopt_current_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    if (size.ws_row != LINES || size.ws_col != COLS) resizeterm(size.ws_row, size.ws_col);
}

// After a stop and continue: curses' idea of the screen is sent again whole, and the
// cursor's state with it (the enter sequence hid it).
void redraw_after_resume() {
    if (!g_redraw_pending) return;
    g_redraw_pending = 0;
    adopt_current_size();
    clearok(curscr, TRUE);
    int shown = curs_set(0);
    if (shown > 0) curs_set(shown);
    g_shown_valid = false;
    g_too_small_shown = false;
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
        prepare_sequences();
        static bool hook_added = false;
        if (!hook_added) {
            sys_add_signal_safe_exit_hook(restore_terminal_at_exit);
            signals_add_suspend(suspend_screen, resume_screen);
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
    g_curses_modes_saved = tcgetattr(STDIN_FILENO, &g_curses_modes) == 0;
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
    redraw_after_resume();
    if (terminal_too_small()) {
        if (!g_too_small_shown || g_too_small_columns != COLS || g_too_small_rows != LINES) show_too_small();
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
