/*
 * Checks the text-mode dialog widgets and the line editor by comparing characters and attributes
 * at fixed screen cells. The fixture first fills the screen with dots in attribute 0x70, so a cell
 * that a widget draws, recolours or leaves alone can be told apart. The editor gets its keys from
 * scripted batches: a table of cases compares the return value and the text left in the caller's
 * buffer, and a further test looks at the screens recorded at the waits between batches.
 */
#include "ui/dialog_widgets.h"

#include <cctype>
#include <cstring>

#include "ui/screen_blocks.h"
#include "ui_fixture.h"

namespace {

// Repeats a string and not a char, because a box-drawing character such as "═" takes several bytes
// in UTF-8.
std::string rep(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

class Widgets : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        initialize_block_memory();
        text_mode();
        fill_block(0, 0, 79, 24, '.', 0x70);
    }
};

TEST_F(Widgets, TheOkButton) {
    draw_button(37, 13, "OK", 1);
    ScreenShot s = screen_now();
    EXPECT_EQ(s.text(36, 13, 11), ".   OK   ▄.");
    // The face covers the eight columns 37 to 44; only the two cells of the caption get 0x2F, the
    // blanks around it stay 0x20.
    for (int x = 37; x <= 44; ++x) EXPECT_EQ(s.attr(x, 13), x == 40 || x == 41 ? 0x2F : 0x20) << x;
    EXPECT_EQ(s.attr(45, 13), 0x70);  // the shadow changes characters only
    EXPECT_EQ(s.text(37, 14, 10), ".▀▀▀▀▀▀▀▀.");
    EXPECT_EQ(s.attr(40, 14), 0x70);

    draw_button(37, 13, "OK", 0);
    // Without focus the caption takes the colour of the face.
    EXPECT_EQ(screen_now().attr(40, 13), 0x20);
    // Longer texts widen the face to the text and a blank on each side.
    draw_button(10, 3, "Proceed", 1);
    s = screen_now();
    // Seven letters and two blanks make a face of nine cells, columns 10 to 18, with the side
    // shadow in column 19. The row below is shifted by one, so its nine half blocks cover columns
    // 11 to 19.
    EXPECT_EQ(s.text(10, 3, 10), " Proceed ▄");
    EXPECT_EQ(s.text(10, 4, 11), ".▀▀▀▀▀▀▀▀▀.");
}

TEST_F(Widgets, TheAboutWindowFrameTitleAndShadow) {
    UiState& u = ui_state();
    draw_window(23, 6, 58, 18, "About");
    EXPECT_EQ(u.dialog_block->x, 23);
    EXPECT_EQ(u.dialog_block->y, 6);
    // From column 23, a width of 38 reaches column 60, the last one the shadow recolours. From row
    // 6, a height of 15 reaches row 20, one below the shadow.
    EXPECT_EQ(u.dialog_block->width, 38);   // the window, its shadow and a spare column
    EXPECT_EQ(u.dialog_block->height, 15);  // and a spare row
    ScreenShot s = screen_now();
    // The 34 cells between the corners are 14 + 7 + 13, so the title starts at 23 + 1 + 14 = 38.
    EXPECT_EQ(s.text(23, 6, 36), "╔" + rep("═", 14) + " About " + rep("═", 13) + "╗");  // " About " from column 38
    EXPECT_EQ(s.text(23, 7, 36), "║" + rep(" ", 34) + "║");
    EXPECT_EQ(s.text(23, 18, 36), "╚" + rep("═", 34) + "╝");
    for (int x = 23; x <= 58; ++x) {
        EXPECT_EQ(s.attr(x, 6), 0x7F) << x;
        EXPECT_EQ(s.attr(x, 18), 0x7F) << x;
    }
    EXPECT_EQ(s.attr(23, 12), 0x7F);
    EXPECT_EQ(s.attr(24, 12), 0x70);
    for (int y = 6; y <= 20; ++y) {
        for (int x = 58; x <= 61; ++x) {
            // The shadow is two columns wide and starts one row below the top of the window; along
            // the bottom it starts two columns in, at 25.
            bool shadow = (x == 59 || x == 60) && y >= 7 && y <= 19;
            if (x == 58) continue;
            EXPECT_EQ(s.attr(x, y) == 0x07, shadow) << x << "," << y;
        }
    }
    for (int x = 23; x <= 61; ++x) EXPECT_EQ(s.attr(x, 19) == 0x07, x >= 25 && x <= 60) << x;
    EXPECT_EQ(s.text(59, 10, 2), "..");  // the shadow keeps the characters under it

    // Putting the saved block back must restore characters and attributes alike, the recoloured
    // shadow cells included; one cell outside the saved area would show here.
    put_mem_block(u.dialog_block);
    s = screen_now();
    for (int y = 0; y < 25; ++y) ASSERT_EQ(s.row(y), std::string(80, '.')) << y;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) ASSERT_EQ(s.attr(x, y), 0x70);
}

TEST_F(Widgets, TheWidthField) {
    draw_input(17, 8, "Width", "360", 7, 0);
    ScreenShot s = screen_now();
    // The field is columns 23 to 29 and begins with a blank, so the value itself starts at column
    // 24, where the editor tests also place their text.
    EXPECT_EQ(s.text(16, 8, 15), ".Width. 360   .");
    for (int x = 17; x <= 21; ++x) EXPECT_EQ(s.attr(x, 8), 0x70);
    EXPECT_EQ(s.attr(22, 8), 0x70);  // the cell between label and field is left alone
    for (int x = 23; x <= 29; ++x) EXPECT_EQ(s.attr(x, 8), 0x1B) << x;
    EXPECT_EQ(s.attr(30, 8), 0x70);
    // Focus shows in the label only; the field keeps 0x1B.
    draw_input(17, 8, "Width", "360", 7, 1);
    EXPECT_EQ(screen_now().attr(17, 8), 0x7F);
    EXPECT_EQ(screen_now().attr(23, 8), 0x1B);
}

// One run of the editor: the starting text, the limits passed to get_input, the keys, and the
// expected return value (1 for Enter, 0 for a cancel) and text.
struct EditCase {
    const char* name;
    const char* text;
    int16_t max, minus, point;
    std::vector<uint8_t> keys;
    int16_t result;
    const char* after;
};

class LineEditor : public Widgets, public ::testing::WithParamInterface<EditCase> {};

TEST_P(LineEditor, FollowsItsRules) {
    const EditCase& c = GetParam();
    char text[DIALOG_TEXT_BUFFER] = {};
    std::strcpy(text, c.text);
    script({c.keys});
    // The editor works on the caller's buffer, so after a cancel the comparison below proves that
    // the starting text is still there.
    EXPECT_EQ(get_input(24, 8, text, c.max, c.minus, c.point), c.result);
    EXPECT_STREQ(text, c.after);
    EXPECT_EQ(text_cursor().column, 0);
    // The screen's rows are 0 to 24, so row 25 puts the cursor out of sight.
    EXPECT_EQ(text_cursor().row, 25);  // parked again
}

const std::vector<uint8_t> BS = {8};

// With max 7 the text takes five digits, and a point may use one more place: "12345.6" ends as
// "12345.". A character typed inside the text drops all that follows it: Home and 9 turn "123"
// into "9".
INSTANTIATE_TEST_SUITE_P(
    Rules, LineEditor,
    ::testing::Values(
        EditCase{"five digits fill a field of seven", "", 7, 0, 0, chars("123456") + enter(), 1, "12345"},
        EditCase{"a point still goes in the last place", "", 7, 0, 1, chars("12345.6") + enter(), 1, "12345."},
        EditCase{"a digit after Home ends the text", "123", 7, 0, 0, HOME + chars("9") + enter(), 1, "9"},
        EditCase{"minus only at the first position", "123", 7, 1, 0, chars("-") + enter(), 1, "123"},
        EditCase{"minus at the first position of 123", "123", 7, 1, 0, HOME + chars("-") + enter(), 1, "-"},
        EditCase{"minus refused where not allowed", "", 7, 0, 0, chars("-5") + enter(), 1, "5"},
        EditCase{"a negative number", "", 20, 1, 1, chars("-1.25") + enter(), 1, "-1.25"},
        EditCase{"a second point is refused after the cursor", "1.5", 20, 1, 1, HOME + chars(".") + enter(), 1,
                 "1.5"},
        EditCase{"a point wherever the cursor is", "12", 20, 1, 1, HOME + chars(".") + enter(), 1, "."},
        EditCase{"a point refused where not allowed", "12", 7, 0, 0, chars(".3") + enter(), 1, "123"},
        EditCase{"backspace in the middle does nothing", "123", 7, 0, 0, LEFT + BS + enter(), 1, "123"},
        EditCase{"backspace at the end removes one", "123", 7, 0, 0, BS + BS + enter(), 1, "1"},
        EditCase{"backspace on an empty text", "", 7, 0, 0, BS + chars("7") + enter(), 1, "7"},
        EditCase{"End goes back to the end", "123", 7, 0, 0, HOME + END + chars("4") + enter(), 1, "1234"},
        EditCase{"Left stops at the first position", "1", 7, 0, 0, LEFT + LEFT + LEFT + chars("8") + enter(), 1,
                 "8"},
        EditCase{"past the end a digit is not part of the text", "1", 7, 0, 0, RIGHT + RIGHT + chars("5") + enter(),
                 1, "1"},
        EditCase{"Right stops at max - 3", "", 7, 0, 0, RIGHT + RIGHT + RIGHT + RIGHT + RIGHT + RIGHT + LEFT + BS +
                                                    HOME + END + chars("1") + enter(), 1, "1"},
        EditCase{"other keys are ignored", "12", 7, 0, 0, UP + DOWN + ext(0x53) + ext(0x3B) + chars("a ,+") + enter(),
                 1, "12"},
        EditCase{"Esc keeps the caller's text", "123", 7, 0, 0, chars("45") + esc(), 0, "123"},
        EditCase{"the end of input cancels", "123", 7, 0, 0, chars("4"), 0, "123"},
        EditCase{"an empty text is accepted", "123", 7, 0, 0, BS + BS + BS + enter(), 1, ""}),
    [](const ::testing::TestParamInfo<EditCase>& param_info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, so "Right
        // stops at max - 3" becomes "Right_stops_at_max___3". Two case names must still differ
        // after this.
        std::string name;
        // The cast matters because std::isalnum is undefined for a negative char.
        for (const char* p = param_info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(Widgets, TheEditorShowsWhatItKeeps) {
    char text[DIALOG_TEXT_BUFFER] = "123";
    draw_input(17, 8, "Width", text, 7, 1);
    // w[n] is the screen after batches 0 to n - 1, so the empty first batch makes w[1] the same as
    // w[0], and w[2] shows what Home did.
    script({{}, HOME, chars("9"), BS, END + BS, enter()});
    get_input(24, 8, text, 7, 0, 0);
    const auto& w = waits();
    EXPECT_EQ(w[0].text(24, 8, 3), "123");
    EXPECT_EQ(w[0].cursor.column, 27);  // after the text
    EXPECT_EQ(w[0].cursor.row, 8);
    EXPECT_EQ(w[2].cursor.column, 24);  // Home
    EXPECT_EQ(w[3].text(24, 8, 3), "923");  // the text is "9"; the screen keeps the rest
    EXPECT_EQ(w[3].cursor.column, 25);
    EXPECT_EQ(w[4].text(24, 8, 3), " 23");  // Backspace at the end of "9" blanks its cell
    EXPECT_EQ(w[4].attr(24, 8), 0x1B);
    EXPECT_EQ(w[4].cursor.column, 24);
    EXPECT_EQ(w[5].cursor.column, 24);  // End of an empty text; Backspace does nothing there
    EXPECT_STREQ(text, "");
}

TEST_F(Widgets, TheEditorNeverOutgrowsTheCallersBuffer) {
    // A 79-digit text from a formatted value that filled the buffer: a point would be an
    // 80th character, which the 80-byte buffer cannot hold with its terminator.
    char text[DIALOG_TEXT_BUFFER];
    std::memset(text, '9', 79);
    text[79] = '\0';
    script({chars(".") + enter()});
    // The field is 20 wide, yet Enter accepts the 79 characters uncut.
    EXPECT_EQ(get_input(21, 8, text, 20, 1, 1), 1);
    EXPECT_EQ(std::strlen(text), 79u);
    EXPECT_EQ(std::strchr(text, '.'), nullptr);
}

}  // namespace
