/*
 * Exercises a heap that carves blocks out of one fixed-size arena: block layout, merging,
 * exhaustion, and the reports on damaged or foreign pointers. The arena is shared by the whole
 * process, so the fixture resets it around each test, which lets the tests predict exact block
 * sizes and addresses. Tests allocate, free or deliberately overwrite memory, then compare the
 * block list from a walk with the verdicts on the whole heap and on single pointers.
 */
#include "platform/tracked_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct Block {
    size_t size;
    bool in_use;
};

// Starts from a default HeapWalk and collects blocks until the walk refuses to go on. That happens
// at the arena's end but also at a damaged header, so a short list can mean corruption.
std::vector<Block> walk_all() {
    std::vector<Block> blocks;
    HeapWalk walk;
    while (heap_walk(walk)) blocks.push_back({walk.size, walk.in_use});
    return blocks;
}

size_t total(const std::vector<Block>& blocks) {
    size_t sum = 0;
    for (const Block& b : blocks) sum += b.size;
    return sum;
}

class TrackedHeap : public ::testing::Test {
protected:
    void SetUp() override { heap_reset(); }
    // Several tests leave the heap corrupt on purpose; without this reset the damage would outlive
    // them.
    void TearDown() override { heap_reset(); }
};

TEST_F(TrackedHeap, AFreshArenaIsOneFreeBlock) {
    auto blocks = walk_all();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, TRACKED_HEAP_ARENA_BYTES);
    EXPECT_FALSE(blocks[0].in_use);
    EXPECT_EQ(heap_check(), HEAP_OK);
    // What one block can hold: the arena less its header and guard word.
    EXPECT_EQ(heap_free_bytes(), TRACKED_HEAP_ARENA_BYTES - 20);
}

TEST_F(TrackedHeap, TheWalkListsEveryBlockInOrderAndCoversTheArena) {
    void* a = heap_alloc(10);
    void* b = heap_alloc(100);
    void* c = heap_alloc(4000);
    ASSERT_TRUE(a && b && c);
    heap_free(b);
    auto blocks = walk_all();
    // The freed b stays a block of its own because both neighbours are in use; the fourth block is
    // the rest of the arena.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].size, 32u);   // 16 header + 10 + 4 guard, in paragraphs
    EXPECT_EQ(blocks[1].size, 128u);  // 16 + 100 + 4 → 128
    EXPECT_EQ(blocks[2].size, 4032u);
    EXPECT_TRUE(blocks[0].in_use);
    EXPECT_FALSE(blocks[1].in_use);
    EXPECT_TRUE(blocks[2].in_use);
    EXPECT_FALSE(blocks[3].in_use);
    EXPECT_EQ(total(blocks), TRACKED_HEAP_ARENA_BYTES);
    EXPECT_EQ(heap_check(), HEAP_OK);
}

TEST_F(TrackedHeap, FreeCountFollowsAllocationsAndNeighboursMerge) {
    const size_t start = heap_free_bytes();
    void* a = heap_alloc(1000);
    void* b = heap_alloc(1000);
    void* c = heap_alloc(1000);
    // Each request takes 1000 + 16 + 4 = 1020 bytes, rounded up to 1024, so three of them cost
    // 3072.
    EXPECT_LT(heap_free_bytes(), start - 3000);
    heap_free(a);
    heap_free(c);  // merges with the free rest of the arena
    heap_free(b);  // merges with both sides
    EXPECT_EQ(walk_all().size(), 1u);
    EXPECT_EQ(heap_free_bytes(), start);
    // A freed block is handed out again.
    void* again = heap_alloc(1000);
    EXPECT_EQ(again, a);
}

TEST_F(TrackedHeap, AnExhaustedArenaRefusesAndRecovers) {
    std::vector<void*> blocks;
    while (void* p = heap_alloc(1000)) blocks.push_back(p);
    // Each block takes exactly 1024 bytes, and a remainder below that cannot hold another.
    EXPECT_EQ(blocks.size(), TRACKED_HEAP_ARENA_BYTES / 1024);
    EXPECT_EQ(heap_alloc(TRACKED_HEAP_ARENA_BYTES), nullptr);
    EXPECT_EQ(heap_check(), HEAP_OK);
    heap_free(blocks.back());
    EXPECT_NE(heap_alloc(1000), nullptr);
}

TEST_F(TrackedHeap, ABlockIsWritableOverItsWholeSizeAndKeepsItsContents) {
    auto* a = static_cast<unsigned char*>(heap_alloc(37));
    auto* b = static_cast<unsigned char*>(heap_alloc(37));
    std::memset(a, 0xAA, 37);
    std::memset(b, 0x55, 37);
    EXPECT_EQ(heap_check(), HEAP_OK);
    EXPECT_EQ(heap_check_node(a), HEAP_NODE_USED);
    for (int i = 0; i < 37; ++i) ASSERT_EQ(a[i], 0xAA);
}

TEST_F(TrackedHeap, AnOverrunIsABadBlockInADamagedHeap) {
    auto* a = static_cast<unsigned char*>(heap_alloc(20));
    auto* b = static_cast<unsigned char*>(heap_alloc(20));
    a[20] = 0;  // one byte past the end: the guard word
    EXPECT_EQ(heap_check(), HEAP_CORRUPT);
    EXPECT_EQ(heap_check_node(a), HEAP_NODE_BAD);
    // The overrun leaves b's header and guard intact, so the damage is pinned on a alone.
    EXPECT_EQ(heap_check_node(b), HEAP_NODE_USED);
}

TEST_F(TrackedHeap, ADamagedHeaderMakesTheWholeHeapCorrupt) {
    auto* a = static_cast<unsigned char*>(heap_alloc(20));
    auto* b = static_cast<unsigned char*>(heap_alloc(20));
    // Each block is 48 bytes, so a has 32 from its data to b's header; writing 40 wipes the first
    // 8 bytes of that header.
    std::memset(a, 0, 40);  // through the guard into b's header
    EXPECT_EQ(heap_check(), HEAP_CORRUPT);
    EXPECT_EQ(heap_check_node(a), HEAP_NODE_HEAP_CORRUPT);
    EXPECT_EQ(heap_check_node(b), HEAP_NODE_HEAP_CORRUPT);
    // Nothing more is handed out of a heap that cannot be walked.
    EXPECT_EQ(heap_alloc(10), nullptr);
    EXPECT_EQ(walk_all().size(), 1u);  // the walk stops where the damage starts
}

TEST_F(TrackedHeap, AWriteIntoFreedMemoryIsFound) {
    auto* a = static_cast<unsigned char*>(heap_alloc(64));
    void* keep = heap_alloc(64);
    heap_free(a);
    EXPECT_EQ(heap_check(), HEAP_OK);
    a[3] = 1;
    // The check covers the contents of free blocks too, not just headers and guards.
    EXPECT_EQ(heap_check(), HEAP_CORRUPT);
    EXPECT_EQ(heap_check_node(keep), HEAP_NODE_USED);
}

TEST_F(TrackedHeap, PointersThatAreNotBlocks) {
    auto* a = static_cast<unsigned char*>(heap_alloc(64));
    int outside = 0;
    EXPECT_EQ(heap_check_node(a + 8), HEAP_NODE_BAD);
    EXPECT_EQ(heap_check_node(&outside), HEAP_NODE_BAD);
    EXPECT_EQ(heap_check_node(nullptr), HEAP_NODE_BAD);
    heap_free(&outside);  // ignored, as is a second free
    heap_free(nullptr);
    heap_free(a);
    heap_free(a);
    EXPECT_EQ(heap_check(), HEAP_OK);
    // As the first block, a still begins the merged free block, so its address remains a valid
    // node.
    EXPECT_EQ(heap_check_node(a), HEAP_NODE_FREE);
}

}  // namespace
