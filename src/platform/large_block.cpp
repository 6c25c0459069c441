#include "platform/large_block.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

constexpr size_t HUGE_PAGE = size_t{2} << 20;

}  // namespace

void* large_block_alloc(size_t bytes) {
    if (bytes < HUGE_PAGE) return std::malloc(bytes > 0 ? bytes : 1);
    const size_t rounded = (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* block = std::aligned_alloc(HUGE_PAGE, rounded);
    // Only advice: without transparent huge pages the block is plain memory.
    if (block) madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void large_block_free(void* block) { std::free(block); }
