/*
 * Gives up the text screen before printing and starts console input before waiting for the key, so
 * that the message can be read; memory is freed only after that, and the process ends with status
 * 1.
 */
#include "ui/fatal_error.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/text_mode.h"
#include "ui/heap_check.h"
#include "ui/screen_blocks.h"
#include "ui/text_screen.h"

void fatal_error(const char* message) {
    text_mode();
    // The console's messages go to the terminal itself, where they stay after the end.
    text_screen_release();
    con_printf("OH NO!!  FATAL ERROR: %s\n\n", message);
    con_printf("Your computer is probably going to crash soon, if it hasn't already.\n");
    con_printf("If I were you, I'd reboot RIGHT NOW.\n\n");
    con_printf("By the way, you have to hit a key to continue- if you dare...");
    check_heap();
    kb_console_begin();
    kb_getch();
    free_all_memory();
    sys_exit(1);
}
