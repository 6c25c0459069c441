/*
 * Lends the terminal to a child shell and waits for it to finish. The screen and the keyboard let
 * go first, then the two signals are ignored before the fork, so the parent is covered from the
 * child's first moment. The saved handling comes back after the wait or a failed fork.
 */
#include "platform/shell.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/shown_text.h"
#include "platform/text_mode.h"

namespace {

const char* shell_program() {
    const char* shell = std::getenv("SHELL");
    return shell && shell[0] != '\0' ? shell : "/bin/sh";
}

}  // namespace

int run_command_shell() {
    text_screen_release();
    kb_console_end();  // the shell gets the terminal in the modes it was started with
    const char* shell = shell_program();
    con_printf("Type \"exit\" to return to Kelmora.\n");
    con_flush();

    // While the shell runs, a Ctrl-C or Ctrl-\ there is the shell's own business.
    struct sigaction ignore {}, saved_int {}, saved_quit {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int);
    sigaction(SIGQUIT, &ignore, &saved_quit);

    pid_t child = fork();
    if (child == 0) {
        // Exec keeps ignored signals ignored, so without these resets the shell would start deaf
        // to Ctrl-C.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        execl(shell, shell, static_cast<char*>(nullptr));
        std::fprintf(stderr, "Cannot run the shell %s: %s\n", shown_text(shell).c_str(), std::strerror(errno));
        // _exit leaves alone the exit handlers and unflushed stdio buffers copied from the parent.
        _exit(127);
    }
    int status = -1;
    if (child > 0) {
        int result = 0;
        while (waitpid(child, &result, 0) < 0 && errno == EINTR) {
        }
        // "exit 3" gives 3, a failed exec 127, a shell killed by a signal -1.
        status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    } else {
        con_printf("Cannot start the shell %s: %s\n", con_name(shell).c_str(), std::strerror(errno));
    }
    sigaction(SIGINT, &saved_int, nullptr);
    sigaction(SIGQUIT, &saved_quit, nullptr);
    return status;
}
