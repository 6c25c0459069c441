/*
 * Walks the text once from left to right and copies or escapes each piece. ASCII is settled byte
 * by byte; anything higher goes through the UTF-8 decoder, whose length decides how far the walk
 * moves. Every turn advances by at least one byte, so malformed input cannot stall it.
 */
#include "platform/shown_text.h"

#include <cstdint>

namespace {

void escape_byte(std::string& out, unsigned char byte) {
    // Two bits, then three, then three: 0x9B gives 2, 3, 3, written \233.
    const char digits[] = {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                           static_cast<char>('0' + (byte & 7))};
    out.append(digits, sizeof digits);
}

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `at` (0 when there is none) and its code point.
size_t sequence_at(std::string_view text, size_t at, uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    uint32_t lowest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only codes past
    // 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (size_t n = 1; n < length; ++n) {
        const auto byte = static_cast<unsigned char>(text[at + n]);
        if (!continuation(byte)) return 0;
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        code = (code << 6) | (byte & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past the last code point.
    if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string shown_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
                escape_byte(out, byte);
            else
                out.push_back(static_cast<char>(byte));
            ++at;
            continue;
        }
        uint32_t code = 0;
        const size_t length = sequence_at(text, at, code);
        // A failed decode can leave a partial code in this range (E2 82 41 stops at 0x82), so the
        // length is tested again below and only one byte is escaped.
        const bool c1_control = code >= 0x80 && code <= 0x9F;
        if (length == 0 || c1_control) {
            // The C1 controls are two bytes of valid UTF-8 that terminals may still obey.
            const size_t bytes = length == 0 ? 1 : length;
            for (size_t n = 0; n < bytes; ++n) escape_byte(out, static_cast<unsigned char>(text[at + n]));
            at += bytes;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}
