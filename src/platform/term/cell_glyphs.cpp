/*
 * Translates PC text cells for a terminal by lookup, without state. Characters go either through
 * the full Unicode table or through a coarse ASCII reduction, and the caller picks one by what the
 * terminal can show. Colours are translated separately from characters.
 */
#include "platform/term/cell_glyphs.h"

namespace {

// Code page 437 as the VGA's character generator draws it.
constexpr char32_t CP437[256] = {
    U' ',    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00a0',
};
static_assert(sizeof CP437 / sizeof CP437[0] == 256, "one code point per character");

// Blue and red trade places as the lowest and the highest of the three bits: 3 (binary 011)
// becomes 6 (110), and 6 becomes 3. The table is therefore its own inverse.
constexpr int TERMINAL_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// The index needs no check, since a uint8_t cannot pass the table's 256 entries.
char32_t cp437_code_point(uint8_t c) { return CP437[c]; }

char cp437_ascii(uint8_t c) {
    if (c >= 32 && c < 127) return static_cast<char>(c);
    // These cases must come before the range test below: 0xBA, 0xC4 and 0xCD lie inside that range
    // and would otherwise turn into '+' instead of straight lines.
    switch (c) {
        case 0x00: case 0xFF: return ' ';
        case 0xB0: return ':';
        case 0xB1: case 0xB2: case 0xDB: case 0xFE: return '#';
        case 0xB3: case 0xBA: case 0xDD: case 0xDE: return '|';
        case 0xC4: return '-';
        case 0xCD: case 0xF0: return '=';
        case 0xDC: return '_';
        case 0xDF: return '~';
        case 0xF9: case 0xFA: return '.';
        default: break;
    }
    // The corners, tees and crossings of both box-drawing sets.
    if (c >= 0xB4 && c <= 0xDA) return '+';
    // Accented letters, Greek, and the glyphs of 1–31 and 127 end here.
    return '?';
}

int pc_colour_to_terminal(int pc_colour) {
    // Only the low four bits count, so any int stays inside the table.
    int colour = pc_colour & 15;
    // The brightness bit is carried over unchanged: 12 splits into 4 and 8, 4 maps to 1, and the
    // result is 9.
    return TERMINAL_OF_PC[colour & 7] + (colour & 8);
}
