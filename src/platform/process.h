// Leaving the program and the Ctrl-Break of DOS. Ctrl-C (SIGINT) only records the
// break; the polling points (keyboard tests, console output) then call the program's
// handler, which decides whether the program goes on or is aborted (exit code 130).
#pragma once

#include <csignal>

// Ends the program: flushes the console, restores the terminal, exits with `code`.
[[noreturn]] void sys_exit(int code);

// Something to undo on every way out (raw terminal mode, a window), run at exit.
using ExitHook = void (*)();
void sys_add_exit_hook(ExitHook hook);

// The same for a hook that makes only async-signal-safe calls (write, tcsetattr,
// unlink): it also runs when a signal ends the program (platform/signals.h).
void sys_add_signal_safe_exit_hook(ExitHook hook);

// Every signal that ends the program runs the signal-safe exit hooks, then ends it as
// the signal would have; see platform/signals.h for the others.
void sys_install_termination_handlers();
// From here on SIGTERM ends the program with exit code `code` after the cleanup hooks: how a
// screen-saver host ends its hack, which has done nothing wrong.
void sys_exit_on_sigterm(int code);

// Installs the program's Ctrl-Break handler: non-zero result lets the program go on,
// 0 aborts it.
using BreakHandler = int (*)();
void ctrl_break_install(BreakHandler handler);
// Called at the polling points: runs the handler when a break is pending.
void ctrl_break_poll();
// Records a break as SIGINT does (for tests).
void ctrl_break_raise();
// Set by SIGINT, cleared by the polling point that sees it.
inline volatile std::sig_atomic_t g_break_pending = 0;
// A break has come that no polling point has seen yet. Inline: a render asks after
// every row.
inline bool ctrl_break_pending() { return g_break_pending != 0; }
constexpr int ABORT_EXIT_CODE = 130;
