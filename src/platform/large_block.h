// Memory for a large working store that lives for one job (the screen renderer's
// orbits: tens of megabytes for a render): backed by huge pages where the system
// offers them, so that touching it first costs a few page faults instead of thousands.
// Its contents start undefined.
#pragma once

#include <cstddef>

// nullptr when the memory cannot be had.
void* large_block_alloc(size_t bytes);
void large_block_free(void* block);
