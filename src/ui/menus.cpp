/*
 * Builds the pull-down menus from constant tables into heap blocks held by the UI state, and draws
 * one of them under the menu bar. Building has to come before drawing, which takes positions,
 * widths and texts from those blocks. Opening a menu saves the cells beneath it; a redraw after a
 * moved selection paints over the same place and leaves the saved cells alone.
 */
#include "ui/menus.h"

#include <cstring>

#include "platform/tracked_heap.h"
#include "ui/screen_blocks.h"
#include "ui/text_screen.h"
#include "ui/ui_state.h"

namespace {

// hotkey_index is the place of the marked letter in text, and hotkey is that letter as a capital,
// the form in which keys are compared: in "System info..." index 7 is the i, stored as 'I'.
struct ItemSpec {
    const char* text;  // nullptr for a separator
    int8_t hotkey_index;
    char hotkey;
};

struct MenuSpec {
    int8_t x;
    int8_t title_length;
    const ItemSpec* items;
    int8_t item_count;
};

constexpr ItemSpec SYSTEM_ITEMS[] = {{"About...", 0, 'A'}, {"System info...", 7, 'I'}, {"Heap info... ", 0, 'H'}};
// The padding brings both shortcuts to the same right edge: the first and last texts are each 15
// characters long.
constexpr ItemSpec FILE_ITEMS[] = {
    {"Open...      F3", 0, 'O'}, {nullptr, 0, 0}, {"DOS shell", 0, 'D'}, {nullptr, 0, 0}, {"Quit      Alt+X", 0, 'Q'},
};
constexpr ItemSpec RENDER_ITEMS[] = {{"Render", 0, 'R'}};
constexpr ItemSpec OPTIONS_ITEMS[] = {
    {"Render mode...", 7, 'M'}, {"Resolution...", 2, 'S'}, {nullptr, 0, 0},      {"Location...", 0, 'L'},
    {"Iterations...", 0, 'I'},  {nullptr, 0, 0},           {"Reset options", 0, 'R'},
};

// Takes the length from the array's type, so a table and its count cannot disagree.
template <size_t N>
constexpr int8_t count(const ItemSpec (&)[N]) {
    return static_cast<int8_t>(N);
}

// Rows are indexed by the MENU_ constants. A title starts two columns right of x, giving 2, 5, 11
// and 19, the columns of the desktop's bar text.
constexpr MenuSpec MENU_TREE[MENU_COUNT] = {
    {0, 1, SYSTEM_ITEMS, count(SYSTEM_ITEMS)},
    {3, 4, FILE_ITEMS, count(FILE_ITEMS)},
    {9, 6, RENDER_ITEMS, count(RENDER_ITEMS)},
    {17, 7, OPTIONS_ITEMS, count(OPTIONS_ITEMS)},
};

// Code page 437 box drawing.
constexpr uint8_t BOX_TOP_LEFT = 0xDA, BOX_HORIZONTAL = 0xC4, BOX_TOP_RIGHT = 0xBF, BOX_VERTICAL = 0xB3;
constexpr uint8_t BOX_TEE_RIGHT = 0xC3, BOX_TEE_LEFT = 0xB4, BOX_BOTTOM_LEFT = 0xC0, BOX_BOTTOM_RIGHT = 0xD9;

// Menus built before and not yet released go back to the heap first, so that building
// them again never leaks a block.
void release_menu_data() {
    UiState& u = ui_state();
    for (PullDownMenu& menu : u.menu) {
        if (!menu.items) continue;
        // The texts go first, while the array that holds their pointers still exists.
        for (int i = 0; i < menu.item_count; ++i) {
            heap_free(menu.items[i].text);
            menu.items[i].text = nullptr;
        }
        heap_free(menu.items);
        menu.items = nullptr;
    }
}

void put_char(int x, int y, uint8_t ch) {
    d_printf(static_cast<int16_t>(x), static_cast<int16_t>(y), ATTR_TEXT, "%c", ch);
}

// A row of the box: `left`, w times `middle`, `right`, with a blank on either side.
void draw_box_row(int x, int y, int w, uint8_t left, uint8_t middle, uint8_t right) {
    // The row takes w + 4 columns: with x 3 and w 17, blanks at 3 and 23, edges at 4 and 22, and
    // the middle from 5 to 21.
    put_char(x, y, ' ');
    put_char(x + 1, y, left);
    fill_block(static_cast<int16_t>(x + 2), static_cast<int16_t>(y), static_cast<int16_t>(x + w + 1),
               static_cast<int16_t>(y), middle, ATTR_TEXT);
    put_char(x + w + 2, y, right);
    put_char(x + w + 3, y, ' ');
}

void shade(int x1, int x2, int y) {
    for (int x = x1; x <= x2; ++x) set_cell_attr(static_cast<int16_t>(x), static_cast<int16_t>(y), ATTR_SHADOW);
}

void highlight(int x1, int x2, int y) {
    for (int x = x1; x <= x2; ++x) {
        auto cx = static_cast<int16_t>(x);
        auto cy = static_cast<int16_t>(y);
        // The new attribute is derived from the cell's present one, so the characters stay as they
        // are.
        set_cell_attr(cx, cy, highlighted(cell_attr(cx, cy)));
    }
}

}  // namespace

void initialize_menu_data() {
    UiState& u = ui_state();
    release_menu_data();
    for (int m = 0; m < MENU_COUNT; ++m) {
        const MenuSpec& spec = MENU_TREE[m];
        PullDownMenu& menu = u.menu[m];
        menu.x = spec.x;
        menu.title_length = spec.title_length;
        menu.title_column = static_cast<int8_t>(spec.x + 2);
        menu.item_count = spec.item_count;
        menu.items = static_cast<MenuItem*>(ui_alloc(sizeof(MenuItem) * static_cast<size_t>(spec.item_count),
                                                     "initialize_menu_data(): Couldn't allocate the menu items!"));
        // Null texts are set before any text is allocated, so a release finds either null or a
        // real block. Separators keep the null.
        for (int i = 0; i < spec.item_count; ++i) menu.items[i] = MenuItem{nullptr, 0, 0, 0};
        // Item 0 is a real command in each of the tables, so the first selection is not a
        // separator.
        menu.selected = 0;
        int longest = 0;
        for (int i = 0; i < spec.item_count; ++i) {
            const ItemSpec& item_spec = spec.items[i];
            MenuItem& item = menu.items[i];
            item.enabled = 1;
            if (!item_spec.text) {
                item.hotkey_index = SEPARATOR_HOTKEY_INDEX;
                continue;
            }
            size_t length = std::strlen(item_spec.text);
            item.text = static_cast<char*>(ui_alloc(length + 1, "initialize_menu_data(): Couldn't allocate a menu text!"));
            std::memcpy(item.text, item_spec.text, length + 1);
            item.hotkey_index = item_spec.hotkey_index;
            item.hotkey = static_cast<uint8_t>(item_spec.hotkey);
            if (static_cast<int>(length) > longest) longest = static_cast<int>(length);
        }
        // One blank on each side of the longest text: 15 characters in the File menu make 17.
        menu.width = static_cast<int8_t>(2 + longest);
    }
}

void draw_menu(int16_t open, int16_t m) {
    UiState& u = ui_state();
    const PullDownMenu& menu = u.menu[m];
    const int x = menu.x;
    const int w = menu.width;
    const int n = menu.item_count;
    if (open == 1) {
        // A menu still open is removed first; otherwise its cells would be saved as if they were
        // part of the desktop.
        if (u.block_ptr) put_mem_block(u.menu_block);
        // Takes in the title row, the box and its shadow with one column and one row to spare: for
        // the File menu columns 3 to 26 and rows 0 to 9, while the shadow ends at column 25 and
        // row 8.
        get_mem_block(u.menu_block, static_cast<int16_t>(x), 0, static_cast<int16_t>(x + w + 6),
                      static_cast<int16_t>(n + 4));
    }
    // Covers the title and a blank on either side: columns 4 to 9 for "File", which stands in 5 to
    // 8.
    highlight(menu.title_column - 1, menu.title_column + menu.title_length, 0);
    draw_box_row(x, 1, w, BOX_TOP_LEFT, BOX_HORIZONTAL, BOX_TOP_RIGHT);
    for (int i = 0; i < n; ++i) {
        const MenuItem& item = menu.items[i];
        // Row 0 is the menu bar and row 1 the top edge, so item 0 stands in row 2.
        const int y = i + 2;
        fill_block(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + w),
                   static_cast<int16_t>(y), ' ', ATTR_TEXT);
        if (item.hotkey_index == SEPARATOR_HOTKEY_INDEX) {
            draw_box_row(x, y, w, BOX_TEE_RIGHT, BOX_HORIZONTAL, BOX_TEE_LEFT);
        } else {
            put_char(x, y, ' ');
            put_char(x + 1, y, BOX_VERTICAL);
            put_char(x + 2, y, ' ');
            if (item.text) d_printf(static_cast<int16_t>(x + 3), static_cast<int16_t>(y), ATTR_TEXT, "%s", item.text);
            // Comes after the text, which would otherwise paint over the marked letter's
            // attribute.
            if (item.hotkey_index >= 0)
                set_cell_attr(static_cast<int16_t>(x + 3 + item.hotkey_index), static_cast<int16_t>(y), ATTR_HOTKEY);
            put_char(x + w + 1, y, ' ');
            put_char(x + w + 2, y, BOX_VERTICAL);
            put_char(x + w + 3, y, ' ');
        }
        // The side shadow starts beside the first item, one row below the box's top, and the
        // bottom one two columns in from the left.
        shade(x + w + 4, x + w + 5, y);
    }
    draw_box_row(x, n + 2, w, BOX_BOTTOM_LEFT, BOX_HORIZONTAL, BOX_BOTTOM_RIGHT);
    shade(x + w + 4, x + w + 5, n + 2);
    shade(x + 2, x + w + 5, n + 3);
    // Comes last, over rows just drawn plain, so the previous selection has lost its highlight.
    // The bar fills the w columns between the edges, 5 to 21 in the File menu.
    highlight(menu.title_column, menu.title_column + w - 1, menu.selected + 2);
}
