/*
 * Writes formatted text to standard output, turning each high byte of code page 437 into UTF-8 on
 * the way. con_printf formats the whole message first and then hands it to write_translated, which
 * con_putc uses as well. Names need the opposite treatment, so con_name wraps them in two marker
 * bytes; write_translated removes the markers and passes what lies between them through unchanged.
 * The marks therefore only make sense in text that ends up in con_printf.
 */
#include "platform/console.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/process.h"
#include "platform/shown_text.h"

namespace {

// Code page 437, 128–255, as Unicode text.
const char* const CP437_HIGH[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00a0",
};
static_assert(sizeof CP437_HIGH / sizeof CP437_HIGH[0] == 128, "one entry per character 128-255");

// One slot per character, so the pointer cp437_to_utf8 returns for one low character is not
// overwritten by a call for another.
char low_chars[128][2];

// A name made by con_name stands between these two, which no text of the program and
// no shown name holds (shown_text escapes every control byte): shift out of the code
// page, and back in.
constexpr unsigned char NAME_BEGINS = 0x0E;
constexpr unsigned char NAME_ENDS = 0x0F;

// Through a buffer on the stack: the console must still speak when memory has run out.
void write_translated(const char* text, size_t length) {
    char out[1024];
    size_t used = 0;
    // Starts afresh on each call, so both markers of a name must arrive in the same call.
    bool in_name = false;
    for (size_t i = 0; i < length; ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == NAME_BEGINS || c == NAME_ENDS) {
            in_name = c == NAME_BEGINS;
            continue;
        }
        const char* piece = c < 128 || in_name ? nullptr : CP437_HIGH[c - 128];
        const size_t size = piece ? std::strlen(piece) : 1;
        // Flushes before a piece that would not fit, so a multi-byte character is never split
        // between two writes.
        if (used + size > sizeof out) {
            std::fwrite(out, 1, used, stdout);
            used = 0;
        }
        if (piece)
            std::memcpy(out + used, piece, size);
        else
            out[used] = static_cast<char>(c);
        used += size;
    }
    std::fwrite(out, 1, used, stdout);
}

}  // namespace

std::string con_name(std::string_view text) {
    std::string marked(1, static_cast<char>(NAME_BEGINS));
    marked += shown_text(text);
    marked.push_back(static_cast<char>(NAME_ENDS));
    return marked;
}

const char* cp437_to_utf8(unsigned char c) {
    if (c >= 128) return CP437_HIGH[c - 128];
    low_chars[c][0] = static_cast<char>(c);
    low_chars[c][1] = '\0';
    return low_chars[c];
}

void con_printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; the copy is kept for a second pass over a long message.
    va_copy(again, args);
    int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    // The length leaves out the terminator: 511 characters still fit in the 512 bytes, while 512
    // take the second pass.
    if (static_cast<size_t>(length) < sizeof small) {
        write_translated(small, static_cast<size_t>(length));
    } else {
        std::string big(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        write_translated(big.data(), static_cast<size_t>(length));
    }
    va_end(again);
    std::fflush(stdout);
    ctrl_break_poll();
}

void con_putc(unsigned char c) {
    char one = static_cast<char>(c);
    write_translated(&one, 1);
    std::fflush(stdout);
}

void con_flush() { std::fflush(stdout); }
