/*
 * Reads whole keys or single bytes from the keyboard.
 */
#include "ui/ui_keys.h"

#include "platform/keyboard.h"

UiKey ui_read_key() {
    UiKey key;
    int first = kb_getch();
    if (first == KB_NO_KEY) {
        key.ended = true;
        return key;
    }
    key.code = static_cast<uint8_t>(first);
    // A lone 0 has no second byte, and kb_getch would wait for one, so kb_hit is asked first.
    if (first == 0 && kb_hit()) {
        int second = kb_getch();
        if (second != KB_NO_KEY) {
            key.extended = true;
            key.scan = static_cast<uint8_t>(second);
        }
    }
    return key;
}

int ui_read_byte() {
    int byte = kb_getch();
    return byte == KB_NO_KEY ? -1 : byte;
}
