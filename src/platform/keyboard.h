// The keyboard as the BIOS gave it: one byte per key, keys without a character as 0
// followed by the scan code, queued until read. Where the keys come from is the active
// source's business: standard input in console mode (raw mode on a terminal, otherwise
// each byte is one key), the graphics window, or the terminal of the menus.
#pragma once

#include <cstdint>

#include "platform/poll_changes.h"
#include "platform/process.h"

// A key source fills the queue through kb_push when pumped; `wait` asks it to block
// until a key comes or no key can come any more.
using KeyPump = void (*)(bool wait);

// Chooses the source; nullptr returns to standard input.
void kb_set_pump(KeyPump pump);
// The source in use (nullptr: standard input), so that a graphics window can hand the
// keyboard back to whoever had it.
KeyPump kb_get_pump();
// The standard-input source itself.
void kb_stdin_pump(bool wait);

// Console mode on standard input: raw mode when it is a terminal, restored at exit.
void kb_console_begin();
void kb_console_end();

// True when a key is waiting. Inline for the cases a render meets after nearly every
// row it polls: quiet (kb_mark_quiet), a compare; keyless (kb_mark_keyless), a call
// to what the source does for its picture, not the whole look for keys.
namespace keyboard_detail {
constexpr uint64_t NOT_QUIET = ~uint64_t{0};
inline uint64_t quiet_at = NOT_QUIET;
inline uint64_t keyless_at = NOT_QUIET;
inline void (*keyless_look)() = nullptr;
bool hit_asking_source();
}  // namespace keyboard_detail
inline bool kb_hit() {
    using namespace keyboard_detail;
    if (!ctrl_break_pending()) {
        if (quiet_at == poll_changes()) return false;
        if (keyless_at == input_changes()) {
            keyless_look();
            return false;
        }
    }
    return hit_asking_source();
}
// Said by a source, as it is pumped without waiting, when it has nothing to give and
// will have nothing until poll_changes() moves: until then, and until a key is pushed
// or a break comes, kb_hit answers false without asking it. Ignored while keys wait.
void kb_mark_quiet();
// Said likewise when no key can come until input_changes() moves (only its picture
// may change meanwhile): until then, and until a key is pushed or a break comes,
// kb_hit calls `look` instead of asking the source (which may mark itself quiet).
void kb_mark_keyless(void (*look)());
// The next key; waits for one. At the end of input (no key can ever come) returns
// KB_NO_KEY at once instead of waiting for ever.
int kb_getch();
constexpr int KB_NO_KEY = -1;

// True once the source can deliver no further key (standard input at its end).
bool kb_input_ended();
void kb_mark_input_ended(bool ended);
// The source's own end, whatever keys are still queued.
bool kb_source_ended();

// Feeding the queue: sources and tests.
void kb_push(uint8_t code);
void kb_push_extended(uint8_t scan_code);
void kb_clear();
// Keys waiting in the queue, without asking the source for more.
int kb_queued();
