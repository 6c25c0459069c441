#include "platform/process.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::vector<ExitHook>& hooks() {
    static std::vector<ExitHook> list;
    return list;
}

// The hooks that may run inside a signal handler, in a fixed array that a signal
// handler can walk without the heap.
constexpr int MAX_SIGNAL_SAFE_HOOKS = 16;
ExitHook g_signal_safe[MAX_SIGNAL_SAFE_HOOKS] = {};
volatile std::sig_atomic_t g_signal_safe_count = 0;

volatile std::sig_atomic_t g_break_pending = 0;
volatile std::sig_atomic_t g_sigterm_exit_code = -1;  // -1: SIGTERM ends as a signal
BreakHandler g_handler = nullptr;

void on_sigint(int) { g_break_pending = 1; }

void run_hooks() {
    // Last in, first out, each once.
    auto& list = hooks();
    while (!list.empty()) {
        ExitHook hook = list.back();
        list.pop_back();
        hook();
    }
}

// Only the signal-safe hooks: the others (closing a window, say) may take locks that
// the interrupted code holds. The system closes windows of a process that has gone.
void on_termination(int signal_number) {
    for (int n = g_signal_safe_count - 1; n >= 0; --n) g_signal_safe[n]();
    if (signal_number == SIGTERM && g_sigterm_exit_code >= 0) _exit(g_sigterm_exit_code);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

}  // namespace

void sys_install_termination_handlers() {
    struct sigaction action {};
    action.sa_handler = on_termination;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void sys_exit_on_sigterm(int code) { g_sigterm_exit_code = code; }

void sys_add_exit_hook(ExitHook hook) {
    static bool registered = false;
    if (!registered) {
        // The list must be built before run_hooks is registered, so that it is still
        // there when run_hooks runs at exit.
        hooks();
        std::atexit(run_hooks);
        registered = true;
    }
    hooks().push_back(hook);
}

void sys_add_signal_safe_exit_hook(ExitHook hook) {
    sys_add_exit_hook(hook);
    if (g_signal_safe_count < MAX_SIGNAL_SAFE_HOOKS) {
        g_signal_safe[g_signal_safe_count] = hook;
        g_signal_safe_count = g_signal_safe_count + 1;
    }
}

void sys_exit(int code) {
    std::fflush(stdout);
    run_hooks();
    std::exit(code);
}

void ctrl_break_install(BreakHandler handler) {
    g_handler = handler;
    struct sigaction action {};
    action.sa_handler = on_sigint;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a waiting read returns so the break is seen
    sigaction(SIGINT, &action, nullptr);
}

void ctrl_break_raise() { g_break_pending = 1; }

void ctrl_break_poll() {
    if (!g_break_pending) return;
    g_break_pending = 0;
    // Before the program installs its handler a break simply aborts, as DOS did.
    if (!g_handler || g_handler() == 0) sys_exit(ABORT_EXIT_CODE);
}
