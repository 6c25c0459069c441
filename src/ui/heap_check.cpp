#include "ui/heap_check.h"

#include "platform/speaker.h"
#include "platform/timer.h"
#include "platform/tracked_heap.h"
#include "ui/text_screen.h"
#include "ui/ui_state.h"

namespace {

// An empty slot has no block to judge.
void report_slot(const void* buffer, int16_t x, const char* corrupt_message, const char* bad_message) {
    if (!buffer) return;
    switch (heap_check_node(buffer)) {
        case HEAP_NODE_HEAP_CORRUPT: d_printf(x, 0, ATTR_HEAP_MESSAGE, "%s", corrupt_message); break;
        case HEAP_NODE_BAD: d_printf(x, 0, ATTR_HEAP_MESSAGE, "%s", bad_message); break;
        default: break;
    }
}

}  // namespace

void check_heap() {
    if (heap_check() == HEAP_OK) return;
    UiState& u = ui_state();
    sound(400);
    delay_ms(20);
    nosound();
    sound(800);
    delay_ms(20);
    nosound();
    d_printf(40, 0, ATTR_HEAP_MESSAGE, "HEAP IS CORRUPT!!");
    // Blanks the message's last two characters, as the bar always showed it.
    fill_block(55, 0, 79, 0, ' ', ATTR_TEXT);
    report_slot(u.block_ptr, 59, "Block_ptr HEAPCORRUPT!", "Block_ptr BAD NODE!");
    report_slot(u.dialog_ptr, 60, "Dialog_ptr HEAPCORRUPT!", "Dialog_ptr BAD NODE!");
}
