// Text from outside shown on the console: UTF-8 as the bytes it is, everything a
// terminal would obey escaped, and the program's own code page 437 text unchanged.
#include "platform/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "support/test_support.h"

namespace {

TEST(ShownText, EscapesWhatATerminalWouldObeyAndKeepsValidUtf8) {
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"mandel.pcx", "mandel.pcx"},
        {"data\\ember.map", "data\\ember.map"},  // a DOS folder separator stays
        {"caf\xc3\xa9.par", "caf\xc3\xa9.par"},  // é
        {"\xe2\x82\xac \xf0\x9f\x8c\x80", "\xe2\x82\xac \xf0\x9f\x8c\x80"},  // € and a four-byte character
        {"a\x1b]0;title\x07z", "a\\033]0;title\\007z"},
        {"\x1b[2Jx", "\\033[2Jx"},
        {"tab\there\rcr", "tab\\011here\\015cr"},
        {"two\nlines", "two\nlines"},  // a line end is no control over the terminal
        {"del\x7f", "del\\177"},
        {"\xc2\x9b" "31m", "\\302\\23331m"},  // CSI as a C1 control
        {"latin1 \xe9t\xe9", "latin1 \\351t\\351"},
        {"\xc0\xaf", "\\300\\257"},  // an overlong "/"
        {"\xed\xa0\x80", "\\355\\240\\200"},  // a surrogate
        {"cut \xe2\x82", "cut \\342\\202"},  // a sequence the end of the text cuts short
        {"\xf4\x90\x80\x80", "\\364\\220\\200\\200"},  // past U+10FFFF
        {std::string("nul\0x", 5), "nul\\000x"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_text(c.text), c.shown) << c.shown;
}

// The console translates the program's own code page 437 bytes (the progress bar's
// block) but not the bytes of a name, which are already UTF-8.
TEST(ShownText, TheConsoleShowsNamesAsTheirBytesAndItsOwnTextInCodePage437) {
    std::string out = capture_output([] {
        con_printf("%s \xdb %s\n", con_name("caf\xc3\xa9.par").c_str(), con_name("x\x1b[2J").c_str());
    });
    EXPECT_EQ(out, "caf\xc3\xa9.par \xe2\x96\x88 x\\033[2J\n");
}

}  // namespace
