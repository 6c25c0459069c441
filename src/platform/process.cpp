#include "platform/process.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/signals.h"

namespace {

std::vector<ExitHook>& hooks() {
    static std::vector<ExitHook> list;
    return list;
}

volatile std::sig_atomic_t g_sigterm_exit_code = 0;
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

// The host's SIGTERM: the cleanup hooks, then the exit code the program chose.
void on_sigterm_exit(int) {
    signals_run_cleanup();
    _exit(g_sigterm_exit_code);
}

}  // namespace

void sys_install_termination_handlers() { signals_install(); }

void sys_exit_on_sigterm(int code) {
    g_sigterm_exit_code = code;
    struct sigaction action {};
    action.sa_handler = on_sigterm_exit;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTTOU);  // the terminal is given back even from the background
    sigaction(SIGTERM, &action, nullptr);
}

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
    signals_add_cleanup(hook);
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
