// The signals that end or stop the process. Whatever the program holds that outlives it
// (a half-written frame beside its target, the terminal in raw mode or on the alternate
// screen) is undone by small hooks that make only async-signal-safe calls (write,
// tcsetattr, unlink), so that they may run inside a signal handler.
//
// - Every signal whose default action ends the process (SIGTERM, SIGHUP, SIGQUIT,
//   SIGUSR1, SIGALRM, the real-time signals, …) runs the cleanup hooks, then ends the
//   process as that signal would have, exit status and core dump alike. Faults (SIGSEGV
//   and its kind) are caught only where nobody else (a sanitizer) handles them.
// - SIGPIPE and SIGXFSZ only turn into the errors EPIPE and EFBIG of the write that met
//   them: a closed standard output costs the console text and nothing else, a file-size
//   limit is a failed write the program reports.
// - SIGTSTP, SIGTTIN and SIGTTOU run the suspend hooks (the terminal in its own modes)
//   before the process stops; SIGCONT runs the resume hooks.
// SIGINT is Ctrl-Break's (platform/process.h); SIGKILL and SIGSTOP cannot be caught.
#pragma once

#include <termios.h>

using SignalHook = void (*)();

// Installs the handlers. Called once the program's hooks may be wanted (idempotent).
void signals_install();

// A cleanup hook for the fatal signals, run last in first out (at most 16).
void signals_add_cleanup(SignalHook hook);
// Runs the cleanup hooks now, each at most once over the life of the process: for a
// handler of one's own that ends the program its own way.
void signals_run_cleanup();

// Hooks run when the process is stopped (Ctrl-Z) and when it is continued. Resume
// hooks run in the foreground only: a process continued in the background leaves the
// terminal alone, and the next SIGCONT (`fg`) takes it back.
void signals_add_suspend(SignalHook suspend, SignalHook resume);

// This process's group owns the terminal on standard input (or there is none to own).
bool signals_in_foreground();

// tcsetattr on standard input even from the background, where it would otherwise stop
// the process (SIGTTOU): the terminal is given back whoever owns it by now, as when a
// wrapper script around Kelmora stopped first and the shell has taken the terminal.
// Signal-safe.
bool signals_give_terminal_modes(const termios& modes);
