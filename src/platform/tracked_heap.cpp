#include "platform/tracked_heap.h"

#include <cstring>

namespace {

// Blocks follow one another through the arena with no gaps; each starts with a header
// whose check word ties its fields together, so a stray write into a header is found.
struct BlockHeader {
    uint32_t magic;
    uint32_t size;       // the whole block: header, caller's bytes, guard, padding
    uint32_t requested;  // the caller's bytes; 0 in a free block
    uint32_t check;
};
static_assert(sizeof(BlockHeader) == 16, "headers keep blocks on 16-byte paragraphs");

constexpr uint32_t USED_MAGIC = 0x4B48'5553;
constexpr uint32_t FREE_MAGIC = 0x4B48'4652;
constexpr uint32_t GUARD_WORD = 0xFDFD'FDFDu;
constexpr unsigned char FREE_FILL = 0xDD;
constexpr size_t HEADER_BYTES = sizeof(BlockHeader);
constexpr size_t GUARD_BYTES = sizeof(uint32_t);
constexpr size_t PARAGRAPH = 16;
constexpr size_t SMALLEST_BLOCK = 2 * PARAGRAPH;

alignas(PARAGRAPH) unsigned char g_arena[TRACKED_HEAP_ARENA_BYTES];
bool g_ready = false;

uint32_t check_word(uint32_t magic, uint32_t size, uint32_t requested) {
    return ~(magic ^ (size * 2654435761u) ^ (requested * 40503u) ^ 0x5A5A'0000u);
}

BlockHeader read_header(size_t offset) {
    BlockHeader header;
    std::memcpy(&header, g_arena + offset, HEADER_BYTES);
    return header;
}

void write_header(size_t offset, uint32_t magic, size_t size, size_t requested) {
    BlockHeader header{magic, static_cast<uint32_t>(size), static_cast<uint32_t>(requested), 0};
    header.check = check_word(header.magic, header.size, header.requested);
    std::memcpy(g_arena + offset, &header, HEADER_BYTES);
}

void write_free_block(size_t offset, size_t size) {
    write_header(offset, FREE_MAGIC, size, 0);
    std::memset(g_arena + offset + HEADER_BYTES, FREE_FILL, size - HEADER_BYTES);
}

void write_used_block(size_t offset, size_t size, size_t requested) {
    write_header(offset, USED_MAGIC, size, requested);
    std::memcpy(g_arena + offset + HEADER_BYTES + requested, &GUARD_WORD, GUARD_BYTES);
}

void ensure_ready() {
    if (g_ready) return;
    write_free_block(0, TRACKED_HEAP_ARENA_BYTES);
    g_ready = true;
}

// A header that can be trusted to lead to the next block.
bool header_sound(size_t offset, const BlockHeader& header) {
    if (header.magic != USED_MAGIC && header.magic != FREE_MAGIC) return false;
    if (header.check != check_word(header.magic, header.size, header.requested)) return false;
    if (header.size < SMALLEST_BLOCK || header.size % PARAGRAPH != 0) return false;
    if (header.size > TRACKED_HEAP_ARENA_BYTES - offset) return false;
    if (header.magic == FREE_MAGIC) return header.requested == 0;
    return header.requested + HEADER_BYTES + GUARD_BYTES <= header.size;
}

// The block's own contents: a used block's guard word, a free block's filling.
bool contents_sound(size_t offset, const BlockHeader& header) {
    const unsigned char* body = g_arena + offset + HEADER_BYTES;
    if (header.magic == USED_MAGIC) return std::memcmp(body + header.requested, &GUARD_WORD, GUARD_BYTES) == 0;
    for (size_t i = 0; i < header.size - HEADER_BYTES; ++i)
        if (body[i] != FREE_FILL) return false;
    return true;
}

// Every header sound, and the last block ending exactly at the arena's end.
bool structure_sound() {
    ensure_ready();
    size_t offset = 0;
    while (offset < TRACKED_HEAP_ARENA_BYTES) {
        BlockHeader header = read_header(offset);
        if (!header_sound(offset, header)) return false;
        offset += header.size;
    }
    return offset == TRACKED_HEAP_ARENA_BYTES;
}

// Offset of the block whose caller's bytes start at `block`, or the arena size when none.
size_t find_block(const void* block, size_t* previous = nullptr) {
    const auto* address = static_cast<const unsigned char*>(block);
    size_t before = TRACKED_HEAP_ARENA_BYTES;
    for (size_t offset = 0; offset < TRACKED_HEAP_ARENA_BYTES;) {
        if (g_arena + offset + HEADER_BYTES == address) {
            if (previous) *previous = before;
            return offset;
        }
        before = offset;
        offset += read_header(offset).size;
    }
    return TRACKED_HEAP_ARENA_BYTES;
}

size_t round_to_paragraph(size_t bytes) { return (bytes + PARAGRAPH - 1) / PARAGRAPH * PARAGRAPH; }

}  // namespace

void* heap_alloc(size_t size) {
    if (!structure_sound()) return nullptr;
    if (size > TRACKED_HEAP_ARENA_BYTES) return nullptr;
    size_t needed = round_to_paragraph(HEADER_BYTES + size + GUARD_BYTES);
    if (needed < SMALLEST_BLOCK) needed = SMALLEST_BLOCK;
    for (size_t offset = 0; offset < TRACKED_HEAP_ARENA_BYTES;) {
        BlockHeader header = read_header(offset);
        if (header.magic == FREE_MAGIC && header.size >= needed) {
            size_t rest = header.size - needed;
            // A remainder too small to be a block of its own stays with this one.
            size_t taken = rest >= SMALLEST_BLOCK ? needed : header.size;
            if (taken != header.size) write_free_block(offset + taken, header.size - taken);
            write_used_block(offset, taken, size);
            return g_arena + offset + HEADER_BYTES;
        }
        offset += header.size;
    }
    return nullptr;
}

void heap_free(void* block) {
    if (!block || !structure_sound()) return;
    size_t previous = TRACKED_HEAP_ARENA_BYTES;
    size_t offset = find_block(block, &previous);
    if (offset == TRACKED_HEAP_ARENA_BYTES) return;
    BlockHeader header = read_header(offset);
    if (header.magic != USED_MAGIC) return;
    size_t start = offset;
    size_t size = header.size;
    // Neighbouring free blocks merge, so that the free space stays in as few pieces as it can.
    size_t next = offset + size;
    if (next < TRACKED_HEAP_ARENA_BYTES && read_header(next).magic == FREE_MAGIC) size += read_header(next).size;
    if (previous != TRACKED_HEAP_ARENA_BYTES && read_header(previous).magic == FREE_MAGIC) {
        start = previous;
        size += read_header(previous).size;
    }
    write_free_block(start, size);
}

HeapCheck heap_check() {
    if (!structure_sound()) return HEAP_CORRUPT;
    for (size_t offset = 0; offset < TRACKED_HEAP_ARENA_BYTES;) {
        BlockHeader header = read_header(offset);
        if (!contents_sound(offset, header)) return HEAP_CORRUPT;
        offset += header.size;
    }
    return HEAP_OK;
}

HeapNodeCheck heap_check_node(const void* block) {
    if (!structure_sound()) return HEAP_NODE_HEAP_CORRUPT;
    size_t offset = find_block(block);
    if (offset == TRACKED_HEAP_ARENA_BYTES) return HEAP_NODE_BAD;
    BlockHeader header = read_header(offset);
    if (!contents_sound(offset, header)) return HEAP_NODE_BAD;
    return header.magic == USED_MAGIC ? HEAP_NODE_USED : HEAP_NODE_FREE;
}

bool heap_walk(HeapWalk& walk) {
    ensure_ready();
    if (walk.offset >= TRACKED_HEAP_ARENA_BYTES) return false;
    BlockHeader header = read_header(walk.offset);
    if (!header_sound(walk.offset, header)) return false;
    walk.size = header.size;
    walk.in_use = header.magic == USED_MAGIC;
    walk.offset += header.size;
    return true;
}

size_t heap_free_bytes() {
    if (!structure_sound()) return 0;
    size_t free_bytes = 0;
    for (size_t offset = 0; offset < TRACKED_HEAP_ARENA_BYTES;) {
        BlockHeader header = read_header(offset);
        if (header.magic == FREE_MAGIC) free_bytes += header.size - HEADER_BYTES - GUARD_BYTES;
        offset += header.size;
    }
    return free_bytes;
}

void heap_reset() {
    g_ready = false;
    ensure_ready();
}
