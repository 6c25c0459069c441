/*
 * Copies rectangles of screen cells into heap buffers and back. initialize_block_memory makes the
 * two descriptors; get_mem_block then records a rectangle in one and fills the buffer of its slot,
 * and put_mem_block writes that buffer back. The buffer holds no coordinates, so the descriptor
 * must stay unchanged between the two calls. The buffer pointers live in the shared UiState, as do
 * the menus that free_all_memory releases.
 */
#include "ui/screen_blocks.h"

#include <cstring>

#include "platform/console.h"
#include "platform/text_mode.h"
#include "platform/tracked_heap.h"
#include "ui/fatal_error.h"
#include "ui/text_screen.h"

namespace {

constexpr unsigned char BELL = 7;

size_t saved_bytes(const ScreenBlock& block) {
    // A negative size would turn into a huge size_t. The copy loops run zero times for such a
    // block, so 0 bytes agree with them.
    if (block.width <= 0 || block.height <= 0) return 0;
    // Two bytes a cell, character then attribute: 80 by 25 cells take 4000.
    return 2u * static_cast<size_t>(block.width) * static_cast<size_t>(block.height);
}

// Row by row from the top-left cell; cells beyond the cell memory keep nothing.
void copy_from_screen(const ScreenBlock& block, uint8_t* buffer) {
    for (int row = 0; row < block.height; ++row) {
        for (int column = 0; column < block.width; ++column) {
            auto x = static_cast<int16_t>(block.x + column);
            auto y = static_cast<int16_t>(block.y + row);
            *buffer++ = cell_char(x, y);
            *buffer++ = cell_attr(x, y);
        }
    }
}

// Must walk in the order of copy_from_screen. Writes outside the cell memory are ignored but still
// use up their two bytes, which keeps the following cells in step.
void copy_to_screen(const ScreenBlock& block, const uint8_t* buffer) {
    for (int row = 0; row < block.height; ++row) {
        for (int column = 0; column < block.width; ++column) {
            auto x = static_cast<int16_t>(block.x + column);
            auto y = static_cast<int16_t>(block.y + row);
            set_cell_char(x, y, *buffer++);
            set_cell_attr(x, y, *buffer++);
        }
    }
}

template <class T>
void release(T*& pointer) {
    // The pointer is taken by reference and nulled after the free, so a second release of it does
    // nothing.
    if (!pointer) return;
    heap_free(pointer);
    pointer = nullptr;
}

}  // namespace

void* ui_alloc(std::size_t bytes, const char* message) {
    void* block = heap_alloc(bytes);
    if (!block) fatal_error(message);
    return block;
}

// Overwrites both pointers, so descriptors from an earlier call have to be released first.
void initialize_block_memory() {
    UiState& u = ui_state();
    u.menu_block = static_cast<ScreenBlock*>(
        ui_alloc(sizeof(ScreenBlock), "initialize_block_memory(): Couldn't allocate menu_block!"));
    u.dialog_block = static_cast<ScreenBlock*>(
        ui_alloc(sizeof(ScreenBlock), "initialize_block_memory(): Couldn't allocate dialog_block!"));
    *u.menu_block = ScreenBlock{SLOT_MENU, 0, 0, 0, 0};
    *u.dialog_block = ScreenBlock{SLOT_DIALOG, 0, 0, 0, 0};
}

void get_mem_block(ScreenBlock* block, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!block) return;
    UiState& u = ui_state();
    block->x = x1;
    block->y = y1;
    // With x1 = 14 and x2 = 66 the width is 52, columns 14 to 65.
    block->width = static_cast<int16_t>(x2 - x1);
    block->height = static_cast<int16_t>(y2 - y1);
    uint8_t** slot = nullptr;
    if (block->kind == SLOT_MENU) {
        // A restore leaves this buffer allocated, so the previous one is freed here.
        release(u.block_ptr);
        u.block_ptr = static_cast<uint8_t*>(ui_alloc(saved_bytes(*block), "get_mem_block(): Couldn't allocate block_ptr!"));
        slot = &u.block_ptr;
    } else if (block->kind == SLOT_DIALOG) {
        // A window opened while another's background is held: that background is lost.
        if (u.dialog_ptr) {
            con_putc(BELL);
            release(u.dialog_ptr);
        }
        u.dialog_ptr =
            static_cast<uint8_t*>(ui_alloc(saved_bytes(*block), "get_mem_block(): Couldn't allocate dialog_ptr!"));
        slot = &u.dialog_ptr;
    } else {
        return;
    }
    copy_from_screen(*block, *slot);
}

void put_mem_block(ScreenBlock* block) {
    UiState& u = ui_state();
    if (!block) fatal_error("put_mem_block(): Tried to restore a block from a null pointer!");
    if (block->kind == SLOT_MENU) {
        if (!u.block_ptr) fatal_error("put_mem_block(): Tried to restore a block from a null pointer!");
        // The buffer is kept, so the same background can be put back again.
        copy_to_screen(*block, u.block_ptr);
    } else if (block->kind == SLOT_DIALOG) {
        if (!u.dialog_ptr) fatal_error("put_mem_block(): Tried to restore a block from a null pointer!");
        copy_to_screen(*block, u.dialog_ptr);
        // Emptying the slot lets the next window save its background without the bell.
        release(u.dialog_ptr);
    }
}

void free_all_memory() {
    UiState& u = ui_state();
    release(u.menu_block);
    release(u.dialog_block);
    release(u.block_ptr);
    release(u.dialog_ptr);
    for (PullDownMenu& menu : u.menu) {
        if (menu.items) {
            // The texts go before the array that holds their pointers; a separator's null text is
            // skipped by release.
            for (int i = 0; i < menu.item_count; ++i) release(menu.items[i].text);
        }
        release(menu.items);
    }
}
