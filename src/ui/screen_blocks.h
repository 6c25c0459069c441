// Saving the cells under a menu or a window and putting them back: two slots, the menu
// slot (kept after a restore, replaced by the next save) and the dialog slot (emptied by
// its restore, so windows do not nest), and the release of everything the interface
// holds on the heap.
#pragma once

#include <cstdint>

#include "ui/ui_state.h"

// The two slot descriptors, kinds SLOT_MENU and SLOT_DIALOG; built with every desktop.
void initialize_block_memory();
// Records the rectangle x1…x2 − 1 by y1…y2 − 1 (right and lower bounds exclusive) in
// `block` and copies its cells into a new buffer of the slot the block names.
void get_mem_block(ScreenBlock* block, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Copies the slot's saved cells back where they came from.
void put_mem_block(ScreenBlock* block);
// Releases the descriptors, both slot buffers and every menu text and item array.
void free_all_memory();

// Allocation through the tracked heap, ending the program through fatal_error with
// `message` when the heap has no room.
void* ui_alloc(std::size_t bytes, const char* message);
