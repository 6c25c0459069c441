#include "platform/signals.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

// Fixed arrays, so that a handler walks them without the heap or a lock.
constexpr int MAX_HOOKS = 16;
SignalHook g_cleanup[MAX_HOOKS] = {};
std::atomic<int> g_cleanup_count{0};
std::atomic<bool> g_cleaned_up{false};

struct SuspendPair {
    SignalHook suspend;
    SignalHook resume;
};
SuspendPair g_suspend[MAX_HOOKS] = {};
std::atomic<int> g_suspend_count{0};

// Signals whose default action ends the process and that come from outside: caught always.
const int ENDING_SIGNALS[] = {
    SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// The program's own faults: caught only where no one else (a sanitizer's reports) has.
const int FAULT_SIGNALS[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
const int STOP_SIGNALS[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Every handler runs with SIGTTOU blocked: the terminal is given back (modes and the
// screen's leaving sequence) even when the shell has taken it already.
void set_handler(int signal_number, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_flags = flags;
    sigaction(signal_number, &action, nullptr);
}

bool is_ignored(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_IGN;
}

bool has_default_action(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_DFL;
}

// Ends the process as the signal itself would: it is blocked while its handler runs, so
// the raise takes effect (default action) as soon as the handler returns. A fault
// re-executes the instruction that caused it and meets the default action the same way.
void on_ending_signal(int signal_number) {
    signals_run_cleanup();
    set_handler(signal_number, SIG_DFL);
    raise(signal_number);
}

// The write that met the signal fails with EPIPE or EFBIG instead.
void on_error_signal(int) {}

void run_resume_hooks() {
    if (!signals_in_foreground()) return;
    const int count = g_suspend_count.load();
    for (int n = 0; n < count; ++n) g_suspend[n].resume();
}

void on_stop_signal(int signal_number) {
    const int saved_errno = errno;
    for (int n = g_suspend_count.load() - 1; n >= 0; --n) g_suspend[n].suspend();
    // Stop for real: the default action, unblocked.
    set_handler(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    // Continued (SIGCONT has resumed already), or never stopped: the system drops stop
    // signals for a process group that no shell could continue. The hooks do nothing twice.
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    set_handler(signal_number, on_stop_signal, SA_RESTART);
    run_resume_hooks();
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    run_resume_hooks();
    errno = saved_errno;
}

}  // namespace

bool signals_in_foreground() {
    if (!isatty(STDIN_FILENO)) return true;
    const pid_t owner = tcgetpgrp(STDIN_FILENO);
    return owner < 0 || owner == getpgrp();
}

bool signals_give_terminal_modes(const termios& modes) {
    sigset_t tty_output, saved;
    sigemptyset(&tty_output);
    sigaddset(&tty_output, SIGTTOU);
    pthread_sigmask(SIG_BLOCK, &tty_output, &saved);
    const bool done = tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    return done;
}

void signals_install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // A signal ignored from the start stays ignored: `nohup kelmora …` outlives its terminal.
    for (int s : ENDING_SIGNALS)
        if (!is_ignored(s)) set_handler(s, on_ending_signal);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        if (has_default_action(s)) set_handler(s, on_ending_signal);
    for (int s : FAULT_SIGNALS)
        if (has_default_action(s)) set_handler(s, on_ending_signal);
    // Handlers rather than SIG_IGN: a program started from the DOS shell gets the
    // defaults back, as exec resets caught signals and keeps ignored ones.
    set_handler(SIGPIPE, on_error_signal, SA_RESTART);
    set_handler(SIGXFSZ, on_error_signal, SA_RESTART);
    for (int s : STOP_SIGNALS) set_handler(s, on_stop_signal, SA_RESTART);
    set_handler(SIGCONT, on_continue, SA_RESTART);
}

void signals_add_cleanup(SignalHook hook) {
    const int n = g_cleanup_count.load();
    if (n >= MAX_HOOKS) return;
    g_cleanup[n] = hook;
    g_cleanup_count.store(n + 1);
}

void signals_run_cleanup() {
    if (g_cleaned_up.exchange(true)) return;
    for (int n = g_cleanup_count.load() - 1; n >= 0; --n) g_cleanup[n]();
}

void signals_add_suspend(SignalHook suspend, SignalHook resume) {
    const int n = g_suspend_count.load();
    if (n >= MAX_HOOKS) return;
    g_suspend[n] = {suspend, resume};
    g_suspend_count.store(n + 1);
}
