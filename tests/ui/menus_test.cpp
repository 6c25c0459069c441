/*
 * Drives the menus and the desktop with scripted keys, then checks the screen and the interface
 * state. run() stores batches of keys and starts the key loop; at wait k the script takes a
 * picture and then hands over batch k, so the effect of batch k shows in waits()[k + 1]. A wait
 * that finds no batch left marks the input as ended, which leaves the loop with its state still
 * readable. Tests with several cases call SetUp() again, because selections, counters and pictures
 * would otherwise carry over.
 */
#include "ui/menus.h"

#include <cstring>

#include "ui/desktop.h"
#include "ui/screen_blocks.h"
#include "ui_fixture.h"

namespace {

int g_renders = 0;
void counting_render() { ++g_renders; }

class Menus : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        g_renders = 0;
        // Must follow MenuTest::SetUp(), which installs the real render function and would replace
        // the counter.
        set_menu_render(counting_render);
        initialize_menu_data();
        initialize_desktop();
    }
    // Runs the key loop over the batches; the input ends after the last.
    void run(std::vector<std::vector<uint8_t>> batches) {
        script(std::move(batches));
        ui_input_loop();
    }
    // The high four bits of an attribute are the background, so 0x20 and 0x24 both count as green
    // whatever the letter's colour.
    static bool green(uint8_t attr) { return (attr & 0xF0) == 0x20; }
    // The item row of menu m that carries the highlight in a picture, or -1.
    static int highlighted_item(const ScreenShot& shot, int m) {
        // Item i lies on screen row i + 2, below the bar on row 0 and the box's upper border on
        // row 1; the cell one column right of the title column is inside the highlight.
        const PullDownMenu& menu = ui_state().menu[m];
        int found = -1;
        for (int i = 0; i < menu.item_count; ++i)
            if (green(shot.attr(menu.title_column + 1, i + 2))) found = found < 0 ? i : -2;
        return found;
    }
    static bool shows_desktop(const ScreenShot& shot) {
        return std::memcmp(shot.cells.data(), IMAGEDATA.data(), IMAGEDATA.size()) == 0;
    }
};

TEST_F(Menus, TheMenuTreeAsBuilt) {
    // hotkey_index is the offset of the marked letter in the text and hotkey its upper-case form:
    // in "System info..." the i at offset 7 gives 'I'. Separators have a null text and the offset
    // -2.
    struct Item {
        const char* text;
        int hotkey_index;
        char hotkey;
    };
    // The numbers follow from the texts: a title starts two columns right of x, the next menu's x
    // is x + title_length + 2 (3 + 4 + 2 = 9 after File), and width is the longest text plus 2 (15
    // + 2 = 17 for File).
    struct Menu {
        int x, title_column, title_length, width;
        std::vector<Item> items;
    };
    const Menu expected[] = {
        {0, 2, 1, 16, {{"About...", 0, 'A'}, {"System info...", 7, 'I'}, {"Heap info... ", 0, 'H'}}},
        {3, 5, 4, 17,
         {{"Open...      F3", 0, 'O'}, {nullptr, -2, 0}, {"DOS shell", 0, 'D'}, {nullptr, -2, 0},
          {"Quit      Alt+X", 0, 'Q'}}},
        {9, 11, 6, 8, {{"Render", 0, 'R'}}},
        {17, 19, 7, 16,
         {{"Render mode...", 7, 'M'}, {"Resolution...", 2, 'S'}, {nullptr, -2, 0}, {"Location...", 0, 'L'},
          {"Iterations...", 0, 'I'}, {nullptr, -2, 0}, {"Reset options", 0, 'R'}}},
    };
    UiState& u = ui_state();
    for (int m = 0; m < 4; ++m) {
        const PullDownMenu& menu = u.menu[m];
        EXPECT_EQ(menu.x, expected[m].x) << m;
        EXPECT_EQ(menu.title_column, expected[m].title_column) << m;
        EXPECT_EQ(menu.title_length, expected[m].title_length) << m;
        EXPECT_EQ(menu.width, expected[m].width) << m;
        EXPECT_EQ(menu.selected, 0) << m;
        ASSERT_EQ(menu.item_count, static_cast<int>(expected[m].items.size())) << m;
        EXPECT_EQ(heap_check_node(menu.items), HEAP_NODE_USED);
        for (int i = 0; i < menu.item_count; ++i) {
            const MenuItem& item = menu.items[i];
            const Item& want = expected[m].items[static_cast<size_t>(i)];
            EXPECT_EQ(item.enabled, 1);
            EXPECT_EQ(item.hotkey_index, want.hotkey_index) << m << "/" << i;
            if (!want.text) {
                EXPECT_EQ(item.text, nullptr);
                continue;
            }
            ASSERT_NE(item.text, nullptr);
            EXPECT_STREQ(item.text, want.text);
            EXPECT_EQ(item.hotkey, want.hotkey);
            EXPECT_EQ(heap_check_node(item.text), HEAP_NODE_USED) << "each text is a heap copy";
        }
    }
    // Built again, nothing leaks: the heap holds the same blocks.
    size_t free_before = heap_free_bytes();
    initialize_menu_data();
    EXPECT_EQ(heap_free_bytes(), free_before);
}

TEST_F(Menus, TheDesktop) {
    ScreenShot s = screen_now();
    EXPECT_TRUE(shows_desktop(s));
    EXPECT_EQ(s.row(0), "  ≡  File  Render  Options" + std::string(54, ' '));
    for (int x = 0; x < 80; ++x) {
        bool hotkey = x == 2 || x == 5 || x == 11 || x == 19;
        EXPECT_EQ(s.attr(x, 0), hotkey ? 0x74 : 0x70) << x;
    }
    for (int y = 1; y <= 23; ++y) {
        EXPECT_EQ(s.row(y), [] {
            std::string shade;
            for (int i = 0; i < 80; ++i) shade += "░";
            return shade;
        }()) << y;
        for (int x = 0; x < 80; ++x) ASSERT_EQ(s.attr(x, y), 0x79);
    }
    EXPECT_EQ(s.row(24), " F1 Help │" + std::string(70, ' '));
    for (int x = 0; x < 80; ++x) EXPECT_EQ(s.attr(x, 24), x >= 1 && x <= 3 ? 0x74 : 0x70) << x;
    EXPECT_EQ(s.cursor.column, 0);
    EXPECT_EQ(s.cursor.row, 25);
    UiState& u = ui_state();
    EXPECT_EQ(u.menu_accessible, 1);
    EXPECT_EQ(u.focus, 0);
    EXPECT_EQ(u.current_menu, MENU_FILE);
}

TEST_F(Menus, TheFileMenuDrawnOpen) {
    UiState& u = ui_state();
    draw_menu(1, MENU_FILE);
    // The saved area covers more than the box: 21 columns of box and side blanks plus 2 of shadow
    // make 23, and the bar row, 7 box rows and 1 shadow row make 9.
    EXPECT_EQ(u.menu_block->x, 3);
    EXPECT_EQ(u.menu_block->y, 0);
    EXPECT_EQ(u.menu_block->width, 23);  // columns 3-25
    EXPECT_EQ(u.menu_block->height, 9);  // rows 0-8
    ScreenShot s = screen_now();
    for (int x = 3; x <= 10; ++x) EXPECT_EQ(green(s.attr(x, 0)), x >= 4 && x <= 9) << x;
    EXPECT_EQ(s.attr(5, 0), 0x24);  // the hotkey letter keeps its red on the green
    EXPECT_EQ(s.text(3, 1, 21), " ┌─────────────────┐ ");
    EXPECT_EQ(s.text(3, 2, 21), " │ Open...      F3 │ ");
    EXPECT_EQ(s.text(3, 3, 21), " ├─────────────────┤ ");
    EXPECT_EQ(s.text(3, 4, 21), " │ DOS shell       │ ");
    EXPECT_EQ(s.text(3, 5, 21), " ├─────────────────┤ ");
    EXPECT_EQ(s.text(3, 6, 21), " │ Quit      Alt+X │ ");
    EXPECT_EQ(s.text(3, 7, 21), " └─────────────────┘ ");
    EXPECT_EQ(s.attr(6, 4), 0x74);  // D of "DOS shell"
    EXPECT_EQ(s.attr(7, 4), 0x70);
    // The selected first item: its 17 cells from the title column in green.
    for (int x = 3; x <= 23; ++x) EXPECT_EQ(green(s.attr(x, 2)), x >= 5 && x <= 21) << x;
    // The shadow: two columns right of the item and bottom rows, one row below the box.
    for (int y = 1; y <= 8; ++y)
        for (int x = 24; x <= 25; ++x) EXPECT_EQ(s.attr(x, y) == 0x07, y >= 2) << x << "," << y;
    for (int x = 3; x <= 26; ++x) EXPECT_EQ(s.attr(x, 8) == 0x07, x >= 5 && x <= 25) << x;
    EXPECT_EQ(s.text(24, 2, 2), "░░");  // shadows keep their characters
    // The saved area includes the bar row, so restoring it also takes the green off the title.
    put_mem_block(u.menu_block);
    EXPECT_TRUE(shows_desktop(screen_now()));
}

TEST_F(Menus, UpAndDownWrapAndStepOverSeparators) {
    struct Case {
        const char* name;
        std::vector<uint8_t> keys;
        int menu, selected;
    };
    // The selected index counts separators too. In File, with separators at 1 and 3, Down goes 0,
    // 2, 4 and back to 0; in Options the separators at 2 and 5 are stepped over the same way.
    const Case cases[] = {
        {"Down from Quit wraps to Open", ALT_F + UP + DOWN, MENU_FILE, 0},
        {"Up from Open lands on Quit", ALT_F + UP, MENU_FILE, 4},
        {"Down from Open skips to DOS shell", ALT_F + DOWN, MENU_FILE, 2},
        {"Down from DOS shell skips to Quit", ALT_F + DOWN + DOWN, MENU_FILE, 4},
        {"Down from Resolution lands on Location", ALT_O + DOWN + DOWN, MENU_OPTIONS, 3},
        {"Up from Location lands on Resolution", ALT_O + DOWN + DOWN + UP, MENU_OPTIONS, 1},
        {"Up from Render mode wraps to Reset", ALT_O + UP, MENU_OPTIONS, 6},
        {"Render's one item stays", ALT_R + UP + DOWN + DOWN, MENU_RENDER, 0},
        {"the system menu wraps", ALT_F + LEFT + UP, MENU_SYSTEM, 2},
    };
    for (const Case& c : cases) {
        // Each menu remembers its selection, so without a fresh start a later case on the same
        // menu would begin on the item an earlier one left.
        SetUp();
        run({c.keys});
        UiState& u = ui_state();
        EXPECT_EQ(u.current_menu, c.menu) << c.name;
        EXPECT_EQ(u.focus, 1) << c.name;
        EXPECT_EQ(u.menu[c.menu].selected, c.selected) << c.name;
        EXPECT_EQ(highlighted_item(waits().back(), c.menu), c.selected) << c.name;
    }
}

TEST_F(Menus, LeftAndRightWalkTheBarAndEachMenuKeepsItsItem) {
    // The walk is Options, System, File, then back over System to Options, and last Render: moving
    // wraps at both ends of the bar.
    run({ALT_O + DOWN, RIGHT, RIGHT, LEFT + LEFT, LEFT});
    UiState& u = ui_state();
    EXPECT_EQ(waits()[2].text(0, 1, 4), " ┌──");  // Right from Options: the system menu
    EXPECT_EQ(waits()[3].text(3, 1, 4), " ┌──");  // then File
    EXPECT_EQ(waits()[4].text(17, 1, 4), " ┌──");  // back to Options, still on Resolution
    EXPECT_EQ(highlighted_item(waits()[4], MENU_OPTIONS), 1);
    EXPECT_EQ(u.current_menu, MENU_RENDER);
    // Each opening restored the menu before it: only Render is on the screen now.
    ScreenShot s = waits()[5];
    // Render's box and shadow end at column 22, so column 24 tells whether Options, which starts
    // at 17, was taken off the screen.
    EXPECT_EQ(s.text(24, 1, 4), "░░░░");
    EXPECT_EQ(s.text(9, 1, 3), " ┌─");
    EXPECT_EQ(s.text(0, 1, 3), "░░░");
}

TEST_F(Menus, AltFWhileFileIsOpenOpensItAgainAsItWas) {
    run({ALT_F + DOWN, ALT_F, esc()});
    EXPECT_EQ(waits()[1].cells, waits()[2].cells);
    EXPECT_EQ(highlighted_item(waits()[2], MENU_FILE), 2);
    EXPECT_TRUE(shows_desktop(waits()[3]));
    EXPECT_EQ(ui_state().focus, 0);
}

TEST_F(Menus, KeysThatDoNothing) {
    // Esc, F1, Enter and letters on the bare desktop; a letter no item of File has.
    run({esc() + ext(0x3B) + enter() + chars("qx"), ALT_F + chars("z")});
    EXPECT_TRUE(shows_desktop(waits()[1]));
    UiState& u = ui_state();
    EXPECT_EQ(u.focus, 1);
    EXPECT_EQ(u.menu[MENU_FILE].selected, 0);
    EXPECT_EQ(g_renders, 0);
    EXPECT_EQ(u.run_ui, 1);
}

TEST_F(Menus, HotkeysChooseTheirItem) {
    struct Case {
        std::vector<uint8_t> keys;
        int menu, selected;
    };
    for (const Case& c : {Case{ALT_O + chars("r"), MENU_OPTIONS, 6}, Case{ALT_O + chars("R"), MENU_OPTIONS, 6}}) {
        SetUp();
        // Set after SetUp(), which resets the program state, and to a value other than the default
        // 256 so that the reset can be seen.
        state().iterations = 99;
        run({c.keys});
        EXPECT_EQ(state().iterations, 256) << "Reset options ran";
        EXPECT_EQ(ui_state().menu[c.menu].selected, c.selected);
        EXPECT_EQ(ui_state().focus, 0);
        EXPECT_TRUE(shows_desktop(waits().back()));
    }
    SetUp();
    run({ALT_R + chars("r")});
    EXPECT_EQ(g_renders, 1);

    SetUp();
    // Left from File reaches System, where 'i' opens the window. The space is a batch of its own
    // so that a picture is taken while the window is still open.
    run({ALT_F + LEFT + chars("i"), chars(" ")});
    EXPECT_EQ(ui_state().current_menu, MENU_SYSTEM);
    EXPECT_EQ(ui_state().menu[MENU_SYSTEM].selected, 1);
    EXPECT_EQ(waits()[1].text(35, 6, 13), " System Info ");
    EXPECT_TRUE(shows_desktop(waits()[2]));
}

TEST_F(Menus, EnterRunsTheHighlightedItemAfterClosingTheMenu) {
    state().iterations = 256;
    // Three Downs go 0, 1, 3, 4, stepping over the separator at 2, so Enter acts on Iterations.
    // The single batch is then used up, and picture 1 shows the window waiting for input.
    run({ALT_O + DOWN + DOWN + DOWN + enter()});
    // Iterations...: its window over the restored desktop, the field at once in edit.
    ScreenShot s = waits()[1];
    EXPECT_EQ(s.text(35, 6, 12), " Iterations ");
    EXPECT_EQ(s.text(17, 1, 3), "░░░");
    EXPECT_EQ(s.cursor.column, 47);
    EXPECT_EQ(s.cursor.row, 8);
}

TEST_F(Menus, F3ClosesAnOpenMenuAndShowsTheOpenWindow) {
    run({ALT_O + DOWN + F3, chars("x")});
    ScreenShot s = waits()[1];
    EXPECT_EQ(s.text(35, 3, 13), " Open a File ");
    EXPECT_EQ(s.text(17, 1, 2), "░░");  // Options is closed
    EXPECT_EQ(s.text(17, 2, 2), "░░");
    UiState& u = ui_state();
    // F3 acts as File's first item, so it moves the current menu from Options to File.
    EXPECT_EQ(u.current_menu, MENU_FILE);
    EXPECT_EQ(u.menu[MENU_FILE].selected, 0);
    EXPECT_EQ(u.focus, 0);
    EXPECT_TRUE(shows_desktop(waits()[2]));
}

TEST_F(Menus, AltXEndsAtOnceAndQuitReleasesEverything) {
    run({ALT_F + ALT_X, chars("never read")});
    UiState& u = ui_state();
    EXPECT_EQ(key_script().next, 1u);
    EXPECT_NE(u.menu_block, nullptr) << "Alt+X skips the release";

    SetUp();
    run({ALT_F + chars("q"), chars("never read")});
    EXPECT_EQ(key_script().next, 1u);
    // u is used again after the second SetUp(), which relies on ui_state() returning the same
    // object throughout.
    EXPECT_EQ(u.run_ui, 0);
    EXPECT_EQ(u.menu_block, nullptr);
    EXPECT_EQ(u.menu[0].items, nullptr);
}

TEST_F(Menus, TheEndOfInputEndsTheLoopAsAltXDoes) {
    run({ALT_O});
    // The first wait hands over Alt+O and the second ends the input; the menu is still open then,
    // so its save slot has not been released.
    EXPECT_EQ(waits().size(), 2u);
    EXPECT_NE(ui_state().menu_block, nullptr);
}

TEST_F(Menus, MainInterfaceResetsTheStateAndLeavesABlankScreen) {
    free_all_memory();
    state().iterations = 5;
    state().render_mode = 0;
    // Leaves Options open when the input ends, so the blank screen must come from main_interface()
    // and not from a menu closing.
    script({ALT_O});
    EXPECT_EQ(main_interface(), 1);
    EXPECT_EQ(state().iterations, 256);
    EXPECT_TRUE(shows_desktop(waits()[0]));
    ScreenShot s = screen_now();
    for (int y = 0; y < 25; ++y) EXPECT_EQ(s.row(y), std::string(80, ' '));
}

TEST_F(Menus, EveryKeyOverADamagedHeapBeepsTwiceAndRewritesTheBar) {
    // A stray write into a small free block that no later allocation takes.
    auto* probe = static_cast<unsigned char*>(heap_alloc(8));
    // This second block stays in use, so the freed probe remains a small block on its own and does
    // not merge with the free space after it.
    ASSERT_NE(heap_alloc(8), nullptr);
    heap_free(probe);
    probe[0] = 1;
    run({ALT_F, esc(), chars("z")});
    // Three keys with two tones each; Alt+F is two bytes but one key.
    EXPECT_EQ(headless_tones().size(), 6u);
    for (size_t i = 1; i < waits().size(); ++i)
        EXPECT_EQ(waits()[i].text(40, 0, 15), "HEAP IS CORRUPT") << i;
}

}  // namespace
