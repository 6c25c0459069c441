// The DOS shell command on Linux: the user's interactive shell ($SHELL, else /bin/sh)
// on the terminal, until the user leaves it.
#pragma once

// Hands the terminal to the shell and waits for it to end. The result is the shell's
// exit status, or -1 when it could not be started; the menus do not look at it.
int run_command_shell();
