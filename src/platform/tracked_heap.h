// The far heap of the menu interface. Every block the interface allocates lives in one
// fixed arena, each with a checked header before it and a guard word right after the
// bytes asked for, so that the heap can check its own structure, tell a damaged block
// from a damaged heap, walk its blocks and say how much it can still hand out, as the
// DOS run-time's heap did for the menus.
#pragma once

#include <cstddef>
#include <cstdint>

// The arena: small enough that every block size fits the five columns of the heap listing.
constexpr size_t TRACKED_HEAP_ARENA_BYTES = 65536;

// A block of `size` bytes, or nullptr when no free block is large enough (or the heap is
// damaged so badly that it cannot be walked).
void* heap_alloc(size_t size);
// Releases a block handed out by heap_alloc; nullptr and unknown pointers are ignored.
void heap_free(void* block);

// Whole-heap check.
enum HeapCheck : int16_t {
    HEAP_OK = 0,
    HEAP_CORRUPT = -1,  // a header, a guard word or a free block's filling is damaged
};
HeapCheck heap_check();

// Check of one block by its address.
enum HeapNodeCheck : int16_t {
    HEAP_NODE_HEAP_CORRUPT = -1,  // the heap's structure is damaged; no block can be judged
    HEAP_NODE_BAD = -2,           // not a block of the heap, or its own guard is damaged
    HEAP_NODE_FREE = 3,
    HEAP_NODE_USED = 4,
};
HeapNodeCheck heap_check_node(const void* block);

// One step of a walk over every block, free and used, in arena order. Start with a
// zeroed HeapWalk; each call that returns true fills `size` (the block's whole footprint
// in the arena, header and guard included) and `in_use`. The walk stops at the last
// block, or early where the structure is damaged.
struct HeapWalk {
    size_t offset = 0;
    size_t size = 0;
    bool in_use = false;
};
bool heap_walk(HeapWalk& walk);

// Bytes the heap can still hand out: the room for the caller's bytes in every free block.
size_t heap_free_bytes();

// A fresh arena holding one free block (tests start each case with it).
void heap_reset();
