// The template renderer against a pcsim machine (80 x 25 colour) through the
// host backend: what each escape puts on the screen and where it leaves the
// position, the attribute and the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "console/screen_template.h"
#include "pcsim/machine.h"
#include "platform/platform.h"
#include "tests/console/attached_machine.h"

namespace {

using namespace std::string_literals;

// Each test case builds a new one, so its cells start out as dots and nothing drawn by an earlier
// case can satisfy a later check. The console state itself (column, row, attribute) lives in
// globals outside this class, so the tests set the position after constructing it.
class Screen : public AttachedMachine {
public:
    explicit Screen(const char* profile = "vga") : AttachedMachine(*pcsim::Profile::Named(profile)) {
        // Has to come before the fill, which takes its extent from cellCount.
        SetUpDisplay();
        // Dots make written blanks visible.
        FillCells(0, Cell('.', 0x07), cellCount);
    }
};

// Expected text from one position on one row. A '.' at the end of text is a check too: the screen
// was filled with dots, so it proves that drawing stopped there.
struct Cells {
    int row, column;
    std::string text;
    int attr = -1;  // -1: not checked
};

// A template rendered from a position with a palette...
struct Start {
    // A std::string built from "s" literals, so that NULs inside a template survive; a plain
    // literal would be cut at the first one. c_str() supplies the NUL that ends the template.
    std::string tmpl;
    uint16_t column, row;
    Palette palette;
};
// ...returns a result and leaves the position, the attribute and the cells.
struct Outcome {
    // -1 when the template sets no mark, otherwise the mark's column: "`cxyz`n" from column 12
    // returns 12.
    int16_t result;
    // endColumn may be 80, one past the last cell: a run that reaches the edge does not move on to
    // the next row. With a mark, both hold the mark's position, even after a later new line.
    uint16_t endColumn, endRow;
    uint8_t endAttribute;
    std::vector<Cells> cells;
};

struct Case {
    const char* name;
    Start start;
    Outcome expect;
};

// From column 70, ten characters fit on the row and twenty go on to the next one.
const std::string kRun30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";

TEST(RenderTemplate, EscapesAsTabled) {
    // How the counts work out: `A draws the stretch twice in all and `C four times, so "ab`C" ends
    // at column 8. `\x83 adds 0x83 - 0x80 = 3 copies of the character before it, making four with
    // the original. `\xD2 fills up to 80 - 2 = 78. In the overflow case five of ten digits fit
    // from column 75 and the column stays at 80, so Z lands on the next row's first cell, over the
    // "5".
    const std::vector<Case> cases = {
        {"empty template", {""s, 5, 3, ColourPalette}, {-1, 5, 3, 0x07, {{3, 0, std::string(80, '.')}}}},
        {"repeat C draws four times", {"ab`C"s, 0, 0, nullptr}, {-1, 8, 0, 0x07, {{0, 0, "abababab.."}}}},
        {"repeat start, then A", {"`@xy`A"s, 0, 0, nullptr}, {-1, 4, 0, 0x07, {{0, 0, "xyxy.."}}}},
        {"a boxed line: frame character, fill, repeat",
         {"\xC9\xCD`\x83\xBB`n"s, 2, 1, nullptr},
         {-1, 0, 2, 0x07, {{1, 0, "..\xC9\xCD\xCD\xCD\xCD\xBB.."}}}},
        {"five blanks in the current attribute",
         {"[`\x05]"s, 0, 0, nullptr},
         {-1, 7, 0, 0x07, {{0, 0, "[     ].", 0x07}}}},
        {"escape blank writes 32 blanks",
         {"<` >"s, 0, 0, nullptr},
         {-1, 34, 0, 0x07, {{0, 0, "<" + std::string(32, ' ') + ">."}}}},
        {"entry 8, colour", {"`8x"s, 0, 0, ColourPalette}, {-1, 1, 0, 0x00, {{0, 0, "x", 0x00}}}},
        {"entry 8, monochrome", {"`8x"s, 0, 0, MonoPalette}, {-1, 1, 0, 0x00, {{0, 0, "x", 0x00}}}},
        {"entry 1, colour", {"`1x"s, 0, 0, ColourPalette}, {-1, 1, 0, 0x1E, {{0, 0, "x", 0x1E}}}},
        {"entry 1, monochrome", {"`1x"s, 0, 0, MonoPalette}, {-1, 1, 0, 0x0F, {{0, 0, "x", 0x0F}}}},
        {"entries 10 to 15 of the colour palette are the monochrome entries",
         {"`;x"s, 0, 0, ColourPalette},
         {-1, 1, 0, 0x0F, {{0, 0, "x", 0x0F}}}},
        {"attribute changes between runs",
         {"a`3b`0c"s, 0, 0, ColourPalette},
         {-1, 3, 0, 0x17, {{0, 0, "a", 0x07}, {0, 1, "b", 0x1F}, {0, 2, "c", 0x17}}}},
        {"first new line fixes the right margin; r fills to it",
         {"0123456789`mabc`r"s, 5, 2, nullptr},
         {-1, 15, 3, 0x07, {{2, 0, ".....0123456789."}, {3, 0, ".....abcccccccc."}}}},
        {"[ sets the left margin",
         {"ab`[cd`mef"s, 0, 1, nullptr},
         {-1, 4, 2, 0x07, {{1, 0, "abcd."}, {2, 0, "..ef."}}}},
        {"] fixes the right margin before any new line",
         {"ab`]cd`mx`r"s, 0, 0, nullptr},
         {-1, 2, 1, 0x07, {{0, 0, "abcd."}, {1, 0, "xx."}}}},
        {"w fills to the right margin, then starts a new line",
         {"abcd`mx`wy"s, 0, 0, nullptr},
         {-1, 1, 2, 0x07, {{1, 0, "xxxx."}, {2, 0, "y."}}}},
        {"n goes to column 0 whatever the left margin", {"ab`nc"s, 30, 4, nullptr}, {-1, 1, 5, 0x07, {{5, 0, "c."}}}},
        {"e fills to the right edge",
         {"=`e"s, 3, 4, nullptr},
         {-1, 80, 4, 0x07, {{4, 0, "..." + std::string(77, '=')}, {5, 0, "."}}}},
        {"e right after a run that ended at the edge writes nothing",
         {"0123456789`e"s, 70, 5, nullptr},
         {-1, 80, 5, 0x07, {{5, 70, "0123456789"}, {6, 0, "."}}}},
        {"fill of F, count E - 80h", {"-`\x85|"s, 0, 0, nullptr}, {-1, 7, 0, 0x07, {{0, 0, "------|."}}}},
        {"escape 80h writes nothing", {"-`\x80|"s, 0, 0, nullptr}, {-1, 2, 0, 0x07, {{0, 0, "-|."}}}},
        {"fill to 2 columns short of the edge",
         {"=`\xD2"s, 0, 6, nullptr},
         {-1, 78, 6, 0x07, {{6, 0, std::string(78, '=') + ".."}}}},
        {"D0h acts as e", {"#`\xD0"s, 40, 6, nullptr}, {-1, 80, 6, 0x07, {{6, 40, std::string(40, '#')}}}},
        {"a fill at the template's start repeats a blank",
         {"`\x83|"s, 0, 0, nullptr},
         {-1, 4, 0, 0x07, {{0, 0, "   |."}}}},
        {"mark: result and final position", {"`cxyz`n"s, 12, 7, nullptr}, {12, 12, 7, 0x07, {{7, 10, "..xyz."}}}},
        {"no mark: position where the template ended", {"xyz"s, 12, 7, nullptr}, {-1, 15, 7, 0x07, {{7, 12, "xyz."}}}},
        {"g goes back to the mark", {"ab`cde`gX"s, 0, 0, nullptr}, {2, 2, 0, 0x07, {{0, 0, "abXe."}}}},
        {"g before any mark stays", {"ab`gc"s, 0, 0, nullptr}, {-1, 3, 0, 0x07, {{0, 0, "abc."}}}},
        {"continuation across strings", {"ab`\0xy\0"s, 0, 0, nullptr}, {-1, 4, 0, 0x07, {{0, 0, "abxy."}}}},
        {"continuation skips a second NUL", {"ab`\0\0xy\0"s, 0, 0, nullptr}, {-1, 4, 0, 0x07, {{0, 0, "abxy."}}}},
        {"quoted NUL is a cell", {"a`\\\0b"s, 0, 0, nullptr}, {-1, 3, 0, 0x07, {{0, 0, "a\0b."s}}}},
        {"quoted backquote", {"a`\\`b"s, 0, 0, nullptr}, {-1, 3, 0, 0x07, {{0, 0, "a`b."}}}},
        {"double backquote", {"a``b``"s, 0, 0, nullptr}, {-1, 4, 0, 0x07, {{0, 0, "a`b`."}}}},
        {"unnamed escape bytes are skipped", {"x`ay`~z`\x7F!"s, 0, 0, nullptr}, {-1, 4, 0, 0x07, {{0, 0, "xyz!."}}}},
        {"30-character run from column 70",
         {kRun30, 70, 8, nullptr},
         {-1, 80, 8, 0x07, {{8, 70, kRun30.substr(0, 10)}, {9, 0, kRun30.substr(10) + "."}}}},
        {"after an overflow the column stays at the edge",
         {"0123456789`0Z"s, 75, 10, ColourPalette},
         {-1, 80, 10, 0x17, {{10, 75, "01234"}, {11, 0, "Z", 0x17}, {11, 1, "6789.", 0x07}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        column = c.start.column;
        row = c.start.row;
        // The attribute is global and palette escapes change it; without this reset a case would
        // inherit the last one's colour.
        attribute = 0x07;
        EXPECT_EQ(RenderTemplate(c.start.tmpl.c_str(), c.start.palette, nullptr), c.expect.result);
        EXPECT_EQ(column, c.expect.endColumn);
        EXPECT_EQ(row, c.expect.endRow);
        EXPECT_EQ(attribute, c.expect.endAttribute);
        for (const Cells& e : c.expect.cells) {
            // substr stops at the end of the line, so an expected text that runs past column 80
            // fails instead of matching cells of the next row.
            EXPECT_EQ(s.machine.ScreenLine(e.row).substr(e.column, e.text.size()), e.text) << "row " << e.row;
            if (e.attr >= 0) {
                for (size_t i = 0; i < e.text.size(); i++)
                    EXPECT_EQ(s.machine.AttributeAt(e.row, int(e.column + i)), e.attr) << "column " << e.column + i;
            }
        }
    }
}

TEST(RenderTemplate, PositionsAreStoredInTemplateOrderRepeatsIncluded) {
    Screen s;
    column = 3;
    row = 4;
    ScreenPosition positions[5] = {};
    // A canary behind the four expected entries: a fifth store would overwrite it.
    positions[4] = ScreenPosition{0xAAAA, 0xAAAA};
    // Stores column 3, then 5 after "ab", then 6 on the second pass, since the repeat start lies
    // before the second `p, and last column 0 of the next row.
    RenderTemplate("`pab`@`px`A`n`p", nullptr, positions);
    EXPECT_EQ(positions[0].column, 3);
    EXPECT_EQ(positions[0].row, 4);
    EXPECT_EQ(positions[1].column, 5);
    EXPECT_EQ(positions[2].column, 6);
    EXPECT_EQ(positions[3].column, 0);
    EXPECT_EQ(positions[3].row, 5);
    EXPECT_EQ(positions[4].column, 0xAAAA);
}

TEST(RenderTemplate, NewLineOnTheLastRowScrollsTheScreenUp) {
    for (const char* escape : {"n", "m", "w"}) {
        SCOPED_TRACE(escape);
        Screen s;
        column = 0;
        // Row 1, so that scrolling up by one line brings this text to row 0.
        row = 1;
        RenderTemplate("second row", nullptr, nullptr);
        column = 0;
        row = 24;
        // Differs from the attribute of a normal screen, so the check on the last cell shows which
        // attribute the scrolled-in line received.
        attribute = 0x4F;
        RenderTemplate(("last`"s + escape + "X").c_str(), nullptr, nullptr);
        EXPECT_EQ(row, 24);
        EXPECT_EQ(s.machine.ScreenLine(0).substr(0, 11), "second row.");
        EXPECT_EQ(s.machine.ScreenLine(23).substr(0, 5), "last.");
        // Blanks rather than dots: the line opened at the bottom is cleared by the scroll, and
        // only X is drawn on it.
        EXPECT_EQ(s.machine.ScreenLine(24), "X" + std::string(79, ' '));
        EXPECT_EQ(s.machine.AttributeAt(24, 79), 0x4F);
    }
}

// Whatever the template holds, nothing is stored outside the screen's cells:
// the cells behind the last one keep what they hold.
TEST(RenderTemplate, OutputPastTheLastCellIsCutOff) {
    struct Cut {
        const char* name;
        std::string tmpl;
        uint16_t column, row;
        std::string lastRowTail;  // the last 10 cells of the screen afterwards
    };
    // The repeat makes 27 passes of ten characters, 270 cells for a row of 80, so 190 would fall
    // past the end. In the margin case `] fixes the right margin at 2000 and `n goes to column 0
    // of row 24, where the fill towards 2000 is cut at the screen's end.
    const std::vector<Cut> cases = {
        {"a run off the bottom row", kRun30, 70, 24, kRun30.substr(0, 10)},
        {"a fill off the bottom row", "=`\xCF"s, 75, 24, ".....====="},
        {"a repeat off the bottom row", "0123456789`Z"s, 0, 24, "0123456789"},
        {"r to a margin far right of the screen", "`]`nx`r"s, 2000, 23, "xxxxxxxxxx"},
        {"a position below the screen", "never shown`e"s, 0, 30, ".........."},
        {"a column far right of the screen", "off"s, 2000, 24, ".........."},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        // 80 x 25 cells of two bytes end at offset 4000; the 200 words from there get a pattern
        // that is compared after drawing.
        for (uint16_t off = 4000; off < 4400; off += 2) s.machine.PokeWord(0xB800, off, 0xA55A);
        column = c.column;
        row = c.row;
        RenderTemplate(c.tmpl.c_str(), nullptr, nullptr);
        EXPECT_EQ(s.machine.ScreenLine(24).substr(70), c.lastRowTail);
        for (uint16_t off = 4000; off < 4400; off += 2) ASSERT_EQ(s.machine.PeekWord(0xB800, off), 0xA55A) << off;
    }
}

// The editor's screens are drawn with either palette; the same template gives
// the monochrome attributes on a monochrome display, at B000h.
TEST(RenderTemplate, BoxedScreenOnAMonochromeDisplay) {
    Screen s("mda");
    // Later checks mean little if the display was not set up as monochrome, so the test stops
    // here.
    ASSERT_EQ(videoSegment, 0xB000);
    // The start column is also the left margin, so each `m in the box returns to column 2.
    column = 2;
    row = 10;
    // Bytes from 80h up are frame characters when they stand alone and fill counts after a
    // backquote: `\xAA adds 42 copies to the one \xCD, giving the 43 expected below.
    const char box[] =
        "`0\xC9\xCD`\xAA\xBB`m"
        "\xBA`1 Name: `\xA3 `0\xBA`6\xDB`m"
        "\xC8\xCD`\xAA\xBC`6\xDB`m"
        "`7 `6\xDB`\xAD`n`0";
    RenderTemplate(box, MonoPalette, nullptr);
    EXPECT_EQ(s.machine.ScreenLine(10).substr(2, 46), "\xC9" + std::string(43, '\xCD') + "\xBB.");
    EXPECT_EQ(s.machine.ScreenLine(11).substr(2, 47), "\xBA Name: " + std::string(36, ' ') + "\xBA\xDB.");
    EXPECT_EQ(s.machine.ScreenLine(12).substr(2, 47), "\xC8" + std::string(43, '\xCD') + "\xBC\xDB.");
    EXPECT_EQ(s.machine.AttributeAt(11, 4), 0x0F);
    // The right frame character: 44 cells precede it from column 2, and `0 has switched back from
    // entry 1 before it is drawn.
    EXPECT_EQ(s.machine.AttributeAt(11, 46), 0x07);
    EXPECT_EQ(s.machine.ScreenLine(13).substr(2, 48), " " + std::string(46, '\xDB') + ".");
    EXPECT_EQ(s.machine.AttributeAt(13, 2), 0x70);
    // `n ignores the left margin of 2; with the three `m before it, the row goes from 10 to 14.
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 14);
    // The closing `0 selects the monochrome entry; the colour palette would leave 0x17.
    EXPECT_EQ(attribute, 0x07);
}

}  // namespace
