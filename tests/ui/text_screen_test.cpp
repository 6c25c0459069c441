/*
 * Checks the layer that writes text cells, the two slots that save and restore screen rectangles,
 * and the heap check that reports on them. The menu slot keeps its buffer in block_ptr and can be
 * restored repeatedly; the dialog slot's buffer in dialog_ptr is released by its first restore.
 * The slots' descriptors have to be allocated before a rectangle is saved. A failed allocation or
 * a restore without a buffer ends the program, which the tests observe in child processes.
 */
#include "ui/text_screen.h"

#include <unistd.h>

#include <cstring>

#include "support/test_support.h"
#include "ui/desktop.h"
#include "ui/fatal_error.h"
#include "ui/heap_check.h"
#include "ui/menus.h"
#include "ui/screen_blocks.h"
#include "ui_fixture.h"

namespace {

using TextScreen = MenuTest;

TEST_F(TextScreen, TextModeBlanksEveryCellAndHomesTheCursor) {
    std::memset(vid_ptr, 0x41, TEXT_CELL_BYTES);
    locate(10, 5);
    text_mode();
    for (int i = 0; i < TEXT_CELL_BYTES; i += 2) {
        ASSERT_EQ(vid_ptr[i], ' ') << i;
        ASSERT_EQ(vid_ptr[i + 1], 0x07) << i;
    }
    EXPECT_EQ(text_cursor().column, 0);
    EXPECT_EQ(text_cursor().row, 0);
    EXPECT_TRUE(text_cursor_visible());
    locate(CURSOR_PARK_X, CURSOR_PARK_Y);
    EXPECT_EQ(text_cursor().row, 25);
    EXPECT_FALSE(text_cursor_visible());
}

TEST_F(TextScreen, PrintfWritesCellsAndRunsOnIntoTheNextRow) {
    text_mode();
    d_printf(3, 4, 0x1B, "%d-%s", 42, "ab");
    ScreenShot s = screen_now();
    EXPECT_EQ(s.text(3, 4, 5), "42-ab");
    for (int x = 3; x < 8; ++x) EXPECT_EQ(s.attr(x, 4), 0x1B);
    EXPECT_EQ(s.attr(8, 4), 0x07);

    // Row 25 and beyond: nothing at all.
    d_printf(0, 25, 0x70, "hidden");
    d_printf(0, 40, 0x70, "hidden");
    // The margin row has cells of its own, so text that starts on row 25 has to be refused even
    // though there is memory for it.
    EXPECT_EQ(screen_now().text(0, 25, 6), "      ");

    // The bar's corrupt-heap message fills columns 59-79 and ends at (0, 1).
    d_printf(59, 0, 0x7A, "Block_ptr HEAPCORRUPT!");
    s = screen_now();
    EXPECT_EQ(s.text(59, 0, 21), "Block_ptr HEAPCORRUPT");
    EXPECT_EQ(s.ch(0, 1), '!');
    EXPECT_EQ(s.attr(0, 1), 0x7A);
    EXPECT_EQ(s.ch(1, 1), ' ');
}

TEST_F(TextScreen, PrintfKeepsToItsBufferAndToTheCellMemory) {
    text_mode();
    std::string long_text(150, 'x');
    d_printf(0, 2, 0x70, "%s", long_text.c_str());
    ScreenShot s = screen_now();
    EXPECT_EQ(s.ch(18, 3), 'x');  // 99 characters: 80 on row 2, 19 on row 3
    EXPECT_EQ(s.ch(19, 3), ' ');
    // From the last visible cell on, the text runs into the margin row and stops there.
    d_printf(79, 24, 0x70, "%s", long_text.c_str());
    s = screen_now();
    EXPECT_EQ(s.ch(79, 24), 'x');
    EXPECT_EQ(s.ch(79, 25), 'x');
}

TEST_F(TextScreen, FillBlockIncludesBothBounds) {
    text_mode();
    fill_block(55, 0, 79, 0, '#', 0x70);
    int filled = 0;
    for (int x = 0; x < 80; ++x) filled += screen_now().ch(x, 0) == '#';
    EXPECT_EQ(filled, 25);
    EXPECT_EQ(screen_now().ch(0, 1), ' ');
    fill_block(2, 3, 4, 5, '*', 0x1B);
    ScreenShot s = screen_now();
    EXPECT_EQ(s.text(1, 3, 5), " *** ");
    EXPECT_EQ(s.text(2, 5, 3), "***");
    EXPECT_EQ(s.ch(2, 6), ' ');
}

TEST_F(TextScreen, SavingKeepsTheRectangleWithoutItsRightAndLowerBounds) {
    initialize_block_memory();
    text_mode();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) set_cell_char(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint8_t>('A' + (x + y) % 26));
    UiState& u = ui_state();
    // The right and lower bounds are left out here, unlike in fill_block(): columns 0-21 and rows
    // 0-6 are kept.
    get_mem_block(u.menu_block, 0, 0, 22, 7);
    EXPECT_EQ(u.menu_block->width, 22);
    EXPECT_EQ(u.menu_block->height, 7);
    EXPECT_EQ(heap_check_node(u.block_ptr), HEAP_NODE_USED);
    HeapWalk walk;
    size_t slot_block = 0;
    while (heap_walk(walk))
        if (walk.in_use) slot_block = walk.size;  // the last block handed out
    // The cells take 2 * 22 * 7 = 308 bytes; with 20 more for the heap's own use that is 328,
    // rounded up to a multiple of 16: 336.
    EXPECT_EQ(slot_block, (16 + 2 * 22 * 7 + 4 + 15) / 16 * 16);

    ScreenShot before = screen_now();
    fill_block(0, 0, 79, 24, ' ', 0x70);
    put_mem_block(u.menu_block);
    ScreenShot after = screen_now();
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
            bool inside = x < 22 && y < 7;
            ASSERT_EQ(after.ch(x, y), inside ? before.ch(x, y) : ' ') << x << "," << y;
        }
    }
}

TEST_F(TextScreen, TheMenuSlotRestoresAsOftenAsAsked) {
    initialize_block_memory();
    text_mode();
    UiState& u = ui_state();
    d_printf(0, 0, 0x74, "menu bar");
    get_mem_block(u.menu_block, 0, 0, 10, 1);
    for (int pass = 0; pass < 2; ++pass) {
        fill_block(0, 0, 79, 0, '-', 0x70);
        put_mem_block(u.menu_block);
        EXPECT_EQ(screen_now().text(0, 0, 10), "menu bar  ");
        EXPECT_EQ(screen_now().attr(0, 0), 0x74);
        // The restore leaves the buffer in place, which is what makes the second pass possible.
        EXPECT_NE(u.block_ptr, nullptr);
    }
    // The next save replaces the buffer.
    get_mem_block(u.menu_block, 5, 5, 6, 6);
    EXPECT_EQ(u.menu_block->x, 5);
    EXPECT_EQ(u.menu_block->width, 1);
}

TEST_F(TextScreen, AWindowOverAHeldSaveRingsTheBellAndLosesTheFirstBackground) {
    initialize_block_memory();
    text_mode();
    UiState& u = ui_state();
    d_printf(0, 3, 0x70, "first");
    std::string out = capture_output([&] {
        get_mem_block(u.dialog_block, 0, 3, 10, 4);
        fill_block(0, 3, 9, 3, 'w', 0x70);
        // The slot holds one buffer, so this save replaces the first one. The restore below then
        // writes at (20, 20) and leaves the w's on row 3.
        get_mem_block(u.dialog_block, 20, 20, 30, 21);
    });
    EXPECT_EQ(out, "\a");
    put_mem_block(u.dialog_block);
    EXPECT_EQ(screen_now().text(0, 3, 5), "wwwww");  // the first background is gone
    EXPECT_EQ(u.dialog_ptr, nullptr);
    // A save with no other held rings nothing.
    out = capture_output([&] { get_mem_block(u.dialog_block, 0, 0, 1, 1); });
    EXPECT_EQ(out, "");
}

TEST_F(TextScreen, ReleasingEverythingNullsEveryPointerAndEmptiesTheHeap) {
    initialize_menu_data();
    initialize_desktop();
    UiState& u = ui_state();
    get_mem_block(u.menu_block, 0, 0, 10, 10);
    get_mem_block(u.dialog_block, 0, 0, 10, 10);
    free_all_memory();
    EXPECT_EQ(u.menu_block, nullptr);
    EXPECT_EQ(u.dialog_block, nullptr);
    EXPECT_EQ(u.block_ptr, nullptr);
    EXPECT_EQ(u.dialog_ptr, nullptr);
    for (const PullDownMenu& menu : u.menu) EXPECT_EQ(menu.items, nullptr);
    HeapWalk walk;
    int blocks = 0;
    while (heap_walk(walk)) {
        ++blocks;
        EXPECT_FALSE(walk.in_use);
    }
    EXPECT_EQ(blocks, 1);
    free_all_memory();  // twice is harmless
}

TEST_F(TextScreen, ADamagedHeapIsReportedOnTheMenuBarWithTwoTones) {
    initialize_menu_data();
    initialize_desktop();
    UiState& u = ui_state();
    get_mem_block(u.menu_block, 3, 0, 26, 9);
    get_mem_block(u.dialog_block, 20, 5, 40, 10);

    check_heap();  // a sound heap: no tone, no message
    EXPECT_TRUE(headless_tones().empty());
    EXPECT_EQ(screen_now().text(40, 0, 17), std::string(17, ' '));

    // An overrun of the dialog slot's buffer damages its guard only.
    u.dialog_ptr[2 * 20 * 5] = 0;
    check_heap();
    ASSERT_EQ(headless_tones().size(), 2u);
    EXPECT_EQ(headless_tones()[0].hertz, 400u);
    EXPECT_EQ(headless_tones()[1].hertz, 800u);
    EXPECT_NEAR(headless_tones()[0].end_ms - headless_tones()[0].start_ms, 20.0, 0.01);
    EXPECT_NEAR(headless_tones()[1].end_ms - headless_tones()[1].start_ms, 20.0, 0.01);
    ScreenShot s = screen_now();
    EXPECT_EQ(s.text(40, 0, 40), "HEAP IS CORRUPT     Dialog_ptr BAD NODE!");
    EXPECT_EQ(s.attr(40, 0), 0x7A);
    EXPECT_EQ(s.attr(55, 0), 0x70);
    EXPECT_EQ(s.attr(60, 0), 0x7A);

    // Damage that breaks a header: both slots are in a corrupt heap.
    std::memset(u.dialog_ptr, 0, 2 * 20 * 5 + 64);
    check_heap();
    s = screen_now();
    // The dialog slot's message is written last, one column right of the block slot's.
    EXPECT_EQ(s.text(59, 0, 21), "BDialog_ptr HEAPCORRU");
    EXPECT_EQ(s.text(0, 1, 3), "PT!");
    EXPECT_EQ(headless_tones().size(), 4u);
}

TEST_F(TextScreen, BlockPtrCorruptMessageSitsAtColumn59) {
    initialize_menu_data();
    initialize_desktop();
    UiState& u = ui_state();
    get_mem_block(u.menu_block, 3, 0, 26, 9);
    // The menu slot's buffer overruns into the header after it.
    std::memset(u.block_ptr, 0, 2 * 23 * 9 + 40);
    check_heap();
    ScreenShot s = screen_now();
    EXPECT_EQ(s.text(59, 0, 21), "Block_ptr HEAPCORRUPT");
    EXPECT_EQ(s.ch(0, 1), '!');
}

// The fatal error ends the program; its console text goes to standard error here so
// that the death test can read it.
void die_with(void (*cause)()) {
    // Runs in the child process of EXPECT_EXIT, so the test program's own standard output is not
    // redirected.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    cause();
}

// Matched as a regular expression, which is why the parentheses are escaped.
const char* const FATAL_TEXT =
    "OH NO!!  FATAL ERROR: put_mem_block\\(\\): Tried to restore a block from a null pointer!\n\n"
    "Your computer is probably going to crash soon, if it hasn't already.\n"
    "If I were you, I'd reboot RIGHT NOW.\n\n"
    "By the way, you have to hit a key to continue- if you dare...";

TEST_F(TextScreen, RestoringTheDialogSlotTwiceIsFatal) {
    initialize_block_memory();
    UiState& u = ui_state();
    get_mem_block(u.dialog_block, 0, 0, 5, 5);
    put_mem_block(u.dialog_block);
    // The first restore freed the buffer and nulled dialog_ptr, so this one has nothing to copy.
    // The lambda calls ui_state() itself because a lambda with a capture does not convert to a
    // function pointer.
    EXPECT_EXIT(die_with([] { put_mem_block(ui_state().dialog_block); }), ::testing::ExitedWithCode(1), FATAL_TEXT);
}

TEST_F(TextScreen, RestoringAnEmptyMenuSlotIsFatal) {
    initialize_block_memory();
    EXPECT_EXIT(die_with([] { put_mem_block(ui_state().menu_block); }), ::testing::ExitedWithCode(1),
                "Tried to restore a block from a null pointer!");
}

// A fresh heap with one block taking all but `leave` bytes of the arena.
void fill_heap_leaving(size_t leave) {
    heap_reset();
    // The 20 bytes are what a block adds to its request, so leave = 0 fills the arena completely.
    // A failed ASSERT here returns from this function and not from the calling test.
    ASSERT_NE(heap_alloc(TRACKED_HEAP_ARENA_BYTES - leave - 20), nullptr);
}

TEST_F(TextScreen, EveryAllocationFailureIsFatalWithItsMessage) {
    constexpr size_t DESCRIPTOR_BLOCK = 32;
    struct Case {
        size_t leave;
        void (*cause)();
        const char* message;
    };
    // The room left decides which allocation fails: 0 stops the first descriptor, 32 the second,
    // and 64 admits both but not the 80 × 25 save of 4000 bytes. With 80, the first item array
    // fits and a text runs out of room.
    const Case cases[] = {
        {0, [] { initialize_block_memory(); }, "initialize_block_memory\\(\\): Couldn't allocate menu_block!"},
        {DESCRIPTOR_BLOCK, [] { initialize_block_memory(); },
         "initialize_block_memory\\(\\): Couldn't allocate dialog_block!"},
        {2 * DESCRIPTOR_BLOCK,
         [] {
             initialize_block_memory();
             get_mem_block(ui_state().menu_block, 0, 0, 80, 25);
         },
         "get_mem_block\\(\\): Couldn't allocate block_ptr!"},
        {2 * DESCRIPTOR_BLOCK,
         [] {
             initialize_block_memory();
             get_mem_block(ui_state().dialog_block, 0, 0, 80, 25);
         },
         "get_mem_block\\(\\): Couldn't allocate dialog_ptr!"},
        {0, [] { initialize_menu_data(); }, "initialize_menu_data\\(\\): Couldn't allocate the menu items!"},
        {80, [] { initialize_menu_data(); }, "initialize_menu_data\\(\\): Couldn't allocate a menu text!"},
    };
    for (const Case& c : cases) {
        fresh_ui_state();
        fill_heap_leaving(c.leave);
        EXPECT_EXIT(die_with(c.cause), ::testing::ExitedWithCode(1), c.message) << c.message;
    }
}

}  // namespace
