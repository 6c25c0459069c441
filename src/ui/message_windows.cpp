/*
 * Paints each window with draw_window, fills it with text at fixed cells and holds it until input
 * closes it. All but open_window wait through wait_for_closing_key, which takes single bytes.
 * Every window ends by restoring the dialog slot, and put_mem_block ends the program when that
 * slot is empty, so the background must be saved before the wait.
 */
#include "ui/message_windows.h"

#include <sys/statvfs.h>

#include "state/program_state.h"
#include "hw/cpu_id.h"
#include "platform/tracked_heap.h"
#include "ui/dialog_widgets.h"
#include "ui/heap_check.h"
#include "ui/screen_blocks.h"
#include "ui/text_screen.h"
#include "ui/ui_keys.h"
#include "ui/ui_state.h"

namespace {

bool closes_message_window(int byte) {
    return byte == ' ' || byte == KEY_ESC_CODE || byte == KEY_ENTER_CODE || byte == 'k' || byte == 'K';
}

// Free bytes of the file system that holds the current directory. The whole 64-bit
// count: today's disks would wrap a 32-bit product into nonsense.
unsigned long long disk_free_bytes() {
    struct statvfs info {};
    if (statvfs(".", &info) != 0) return 0;
    // f_bavail counts in units of f_frsize. Both factors are widened before the product: 2,000,000
    // blocks of 4096 bytes make 8,192,000,000.
    return static_cast<unsigned long long>(info.f_bavail) * static_cast<unsigned long long>(info.f_frsize);
}

// Clang defines __GNUC__ as well, so it has to be tested for first or it would be reported as GCC.
void compiler_line(int16_t x, int16_t y) {
#if defined(__clang__)
    d_printf(x, y, ATTR_TEXT, "Compiled with Clang %d.%d.%d", __clang_major__, __clang_minor__, __clang_patchlevel__);
#elif defined(__GNUC__)
    d_printf(x, y, ATTR_TEXT, "Compiled with GCC %d.%d.%d", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
    d_printf(x, y, ATTR_TEXT, "Compiled with a C++20 compiler");
#endif
}

}  // namespace

void wait_for_closing_key() {
    UiState& u = ui_state();
    check_heap();
    for (;;) {
        int byte = ui_read_byte();
        // A negative byte is the end of input; without this test the loop would spin there for
        // ever.
        if (byte < 0 || closes_message_window(byte)) break;
    }
    put_mem_block(u.dialog_block);
}

void about_window() {
    draw_window(23, 6, 58, 18, "About");
    d_printf(28, 8, ATTR_EMPHASIS, "Brannoc's Fractal Program v1.0");
    d_printf(26, 10, ATTR_TEXT, "by the Kelmora developers, 2026");  // inside the frame at 58
    compiler_line(26, 12);
    d_printf(26, 14, ATTR_TEXT, "No, this isn't Turbovision! :)");
    draw_button(37, 16, "OK", 1);
    wait_for_closing_key();
}

void system_info_window() {
    ProgramState& s = state();
    draw_window(19, 6, 62, 15, "System Info");
    d_printf(22, 8, ATTR_TEXT, "Heap free: %lu", static_cast<unsigned long>(heap_free_bytes()));
    d_printf(22, 9, ATTR_TEXT, "Disk free: %llu", disk_free_bytes());
    d_printf(22, 10, ATTR_TEXT, "CPU type:  %s", cpu_name(s.cpu));
    d_printf(22, 11, ATTR_TEXT, "FPU type:  %s", fpu_name(s.fpu));
    draw_button(37, 13, "OK", 1);
    wait_for_closing_key();
}

// One line per block, free and used alike, inside the frame (rows 4 to 22): when there
// are more blocks than rows, the last row says how many are not shown.
void heap_info_window() {
    constexpr int FIRST_ROW = 4, LAST_ROW = 22;
    draw_window(31, 1, 51, 23, "Heap Info");
    d_printf(35, 2, ATTR_EMPHASIS, "Size   Status");
    d_printf(35, 3, ATTR_EMPHASIS, "----   ------");
    int blocks = 0;
    HeapWalk walk;
    while (heap_walk(walk)) ++blocks;
    const int rows = LAST_ROW - FIRST_ROW + 1;
    // Rows 4 to 22 hold 19 lines: 19 blocks are all listed, while 20 leave 18 listed and the last
    // row reading 2 more.
    const int listed = blocks <= rows ? blocks : rows - 1;
    // The counting walk has run to its end, so the listing needs a fresh one to begin at the first
    // block.
    walk = HeapWalk{};
    for (int n = 0; n < listed && heap_walk(walk); ++n)
        d_printf(34, static_cast<int16_t>(FIRST_ROW + n), ATTR_TEXT, "%5lu%7d", static_cast<unsigned long>(walk.size),
                 walk.in_use ? 1 : 0);
    if (listed < blocks) d_printf(34, LAST_ROW, ATTR_TEXT, "  ... %d more", blocks - listed);
    wait_for_closing_key();
}

void problem_window() {
    draw_window(23, 6, 58, 15, "Problem");
    d_printf(25, 8, ATTR_TEXT, "You have chosen invalid output");
    d_printf(25, 9, ATTR_TEXT, "dimensions for screen rendering.");
    d_printf(25, 10, ATTR_TEXT, "Please either change the render");
    d_printf(25, 11, ATTR_TEXT, "mode or the dimensions.");
    draw_button(37, 13, "OK", 1);
    wait_for_closing_key();
}

void open_window() {
    UiState& u = ui_state();
    draw_window(16, 3, 64, 21, "Open a File");
    check_heap();
    // Whichever key comes closes the window. Both bytes of an extended key are taken, so no scan
    // code is left for the next reader.
    ui_read_key();
    put_mem_block(u.dialog_block);
}
