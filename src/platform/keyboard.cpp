#include "platform/keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <deque>

#include "platform/poll_changes.h"
#include "platform/process.h"
#include "platform/signals.h"

namespace {

// The BIOS key buffer, the source that refills it, and the terminal's saved modes.
// Raw mode is wanted from kb_console_begin to kb_console_end, and is on only while the
// process owns the terminal: it is given back for a stop (Ctrl-Z) and taken again by
// SIGCONT in the foreground. The flags are read by signal handlers.
struct Keyboard {
    std::deque<uint8_t> queue;
    KeyPump pump = nullptr;
    bool input_ended = false;

    volatile std::sig_atomic_t raw_wanted = 0;
    volatile std::sig_atomic_t raw = 0;
    termios saved_termios{};
    termios raw_termios{};
};
Keyboard g_keyboard;

constexpr int BACKGROUND_RECHECK_MS = 200;

// Standard input as the key source: every byte is one key. Waiting blocks in poll().
void stdin_pump(bool wait) {
    if (g_keyboard.input_ended) return;
    for (;;) {
        // A process in the background that reads its terminal is stopped (SIGTTIN): its
        // keys wait until it is brought back.
        if (!signals_in_foreground()) {
            if (!wait || !g_keyboard.queue.empty()) return;
            poll(nullptr, 0, BACKGROUND_RECHECK_MS);
            ctrl_break_poll();
            continue;
        }
        pollfd fd{STDIN_FILENO, POLLIN, 0};
        int ready = poll(&fd, 1, wait && g_keyboard.queue.empty() ? -1 : 0);
        if (ready < 0) {
            // Interrupted by a signal: let the break be seen, then try again or return.
            ctrl_break_poll();
            if (!wait || !g_keyboard.queue.empty()) return;
            continue;
        }
        if (ready == 0) return;
        if (fd.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
            uint8_t bytes[64];
            ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
            if (got <= 0) {
                kb_mark_input_ended(true);
                return;
            }
            for (ssize_t i = 0; i < got; ++i) kb_push(bytes[i]);
            return;
        }
        return;
    }
}

void pump(bool wait) {
    if (g_keyboard.pump)
        g_keyboard.pump(wait);
    else
        stdin_pump(wait);
}

// These three run from exit hooks and signal handlers: tcsetattr only.
void restore_terminal() {
    if (!g_keyboard.raw) return;
    signals_give_terminal_modes(g_keyboard.saved_termios);
    g_keyboard.raw = 0;
}

void apply_raw_mode() {
    if (!g_keyboard.raw_wanted || g_keyboard.raw || !signals_in_foreground()) return;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &g_keyboard.raw_termios) == 0) g_keyboard.raw = 1;
}

void leave_raw_mode() {
    g_keyboard.raw_wanted = 0;
    restore_terminal();
}

}  // namespace

void kb_set_pump(KeyPump source) {
    g_keyboard.pump = source;
    input_changes_note();
}
KeyPump kb_get_pump() { return g_keyboard.pump; }
void kb_stdin_pump(bool wait) { stdin_pump(wait); }

void kb_console_begin() {
    static bool hooks_added = false;
    if (g_keyboard.raw_wanted || !isatty(STDIN_FILENO)) return;
    if (tcgetattr(STDIN_FILENO, &g_keyboard.saved_termios) != 0) return;
    termios& raw = g_keyboard.raw_termios;
    raw = g_keyboard.saved_termios;
    // Keys one at a time and unechoed; Ctrl-C still raises SIGINT, output is untouched.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (!hooks_added) {
        sys_add_signal_safe_exit_hook(leave_raw_mode);
        signals_add_suspend(restore_terminal, apply_raw_mode);
        hooks_added = true;
    }
    g_keyboard.raw_wanted = 1;
    // Started in the background: the terminal is the shell's until `fg` continues us.
    apply_raw_mode();
}

void kb_console_end() { leave_raw_mode(); }

bool keyboard_detail::hit_asking_source() {
    keyboard_detail::quiet_at = keyboard_detail::NOT_QUIET;
    keyboard_detail::keyless_at = keyboard_detail::NOT_QUIET;
    ctrl_break_poll();
    if (g_keyboard.queue.empty()) pump(false);
    return !g_keyboard.queue.empty();
}

void kb_mark_quiet() {
    if (g_keyboard.queue.empty()) keyboard_detail::quiet_at = poll_changes();
}

void kb_mark_keyless(void (*look)()) {
    if (!g_keyboard.queue.empty() || !look) return;
    keyboard_detail::keyless_look = look;
    keyboard_detail::keyless_at = input_changes();
}

int kb_getch() {
    ctrl_break_poll();
    while (g_keyboard.queue.empty()) {
        if (kb_input_ended()) return KB_NO_KEY;
        pump(true);
        ctrl_break_poll();
    }
    int key = g_keyboard.queue.front();
    g_keyboard.queue.pop_front();
    return key;
}

bool kb_input_ended() { return g_keyboard.queue.empty() && g_keyboard.input_ended; }
void kb_mark_input_ended(bool ended) {
    if (ended == g_keyboard.input_ended) return;
    g_keyboard.input_ended = ended;
    input_changes_note();
}
bool kb_source_ended() { return g_keyboard.input_ended; }

void kb_push(uint8_t code) {
    keyboard_detail::quiet_at = keyboard_detail::keyless_at = keyboard_detail::NOT_QUIET;
    g_keyboard.queue.push_back(code);
}
void kb_push_extended(uint8_t scan_code) {
    keyboard_detail::quiet_at = keyboard_detail::keyless_at = keyboard_detail::NOT_QUIET;
    g_keyboard.queue.push_back(0);
    g_keyboard.queue.push_back(scan_code);
}
void kb_clear() { g_keyboard.queue.clear(); }
int kb_queued() { return static_cast<int>(g_keyboard.queue.size()); }
