// Teletype rules and PrintFormatted on the screen of a pcsim machine.
#include <gtest/gtest.h>

#include "console/format.h"
#include "tests/console/screen_machine.h"

namespace {

class Teletype : public ::testing::Test {
protected:
    // Assigns just the two shared variables that PutTeletype starts from; the machine's own cursor
    // stays where it was until something is printed.
    void At(uint16_t c, uint16_t r) {
        column = c;
        row = r;
    }
    void Put(const std::string& text) {
        for (char ch : text) PutTeletype(ch);
    }
    ScreenMachine screen;
};

TEST_F(Teletype, PrintsTheResultLineAndLeavesTheCursorBehindIt) {
    At(20, 10);
    // The count takes in both line feeds: 1 + 12 + 1 = 14. %x writes lowercase digits without
    // leading zeros.
    EXPECT_EQ(PrintFormatted("\nResult = %x\n", 0x011B), 14);
    EXPECT_EQ(screen.Line(10), "");
    EXPECT_EQ(screen.Line(11), "Result = 11b");
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 12);
    auto cursor = screen.machine.GetCursor();
    EXPECT_EQ(cursor.row, 12);
    EXPECT_EQ(cursor.column, 0);

    EXPECT_EQ(PrintFormatted("Filename = %s\n", "LAYOUT.DAT"), 22);
    EXPECT_EQ(screen.Line(12), "Filename = LAYOUT.DAT");
}

TEST_F(Teletype, StoresGlyphsInTheAttributeAndWrapsAtTheRowEnd) {
    attribute = 0x1E;
    At(78, 3);
    // A and B fill columns 78 and 79, which takes the position to row 4, so 01h lands in column 0
    // there.
    Put(std::string("AB\x01", 3));
    EXPECT_EQ(screen.machine.CharAt(3, 78), 'A');
    EXPECT_EQ(screen.machine.CharAt(3, 79), 'B');
    EXPECT_EQ(screen.machine.CharAt(4, 0), 0x01) << "control codes other than the acting ones are glyphs";
    EXPECT_EQ(screen.machine.AttributeAt(4, 0), 0x1E);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 4);
}

TEST_F(Teletype, ControlCharactersMoveWithoutErasing) {
    At(0, 5);
    Put("xxxxxxxxxxxxxxxxxxxx");
    At(5, 5);
    Put("\t");
    EXPECT_EQ(column, 8);
    EXPECT_EQ(screen.Line(5), "xxxxx   xxxxxxxxxxxx") << "a tab at column 5 writes 3 blanks";
    Put("\t");
    EXPECT_EQ(column, 16) << "a tab at column 8 writes 8 blanks";
    EXPECT_EQ(screen.Line(5), "xxxxx           xxxx");

    Put("\b\b");
    EXPECT_EQ(column, 14);
    EXPECT_EQ(screen.Line(5), "xxxxx           xxxx") << "backspace erases nothing";
    Put("\r");
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 5);
    Put("\b");
    EXPECT_EQ(column, 0);

    uint32_t bells = screen.machine.Bells();
    At(3, 5);
    Put("\a");
    EXPECT_EQ(screen.machine.Bells(), bells + 1);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(screen.Line(5), "xxxxx           xxxx");

    Put("\n");
    EXPECT_EQ(column, 0) << "a line feed returns to column 0";
    EXPECT_EQ(row, 6);
}

TEST_F(Teletype, ATabAtTheRowEndWrapsAndStops) {
    // The next stop after 77 would be column 80, past the edge. The tab ends after 3 blanks at
    // column 0 of the next row, which is itself a stop, and does not run on to column 8.
    At(77, 2);
    Put("\t");
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 3);
}

TEST_F(Teletype, ALineFeedOnTheLastRowScrollsTheScreenUp) {
    for (uint16_t r = 0; r < 25; ++r) {
        At(0, r);
        // The texts are short of column 79, so filling row 24 does not scroll yet.
        Put("row " + std::to_string(r));
    }
    attribute = 0x4F;
    At(7, 24);
    Put("\n");
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(screen.Line(0), "row 1");
    EXPECT_EQ(screen.Line(23), "row 24");
    EXPECT_EQ(screen.Line(24), "");
    EXPECT_EQ(screen.machine.AttributeAt(24, 79), 0x4F) << "the new row is blank in the attribute";

    // Z is stored in row 24 first and the wrap then scrolls it up, which is why it is looked for
    // in row 23.
    At(79, 24);
    Put("Z");
    EXPECT_EQ(screen.Line(23), std::string(79, ' ') + "Z") << "the wrap at the last cell scrolls too";
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 0);
}

TEST_F(Teletype, AnUnknownConversionWritesWhatCameBefore) {
    At(0, 0);
    // The result is -1 instead of a count, but ab is already on the screen with the cursor behind
    // it. Nothing of %qcd is written, not even the plain characters after the conversion.
    EXPECT_EQ(PrintFormatted("ab%qcd"), -1);
    EXPECT_EQ(screen.Line(0), "ab");
    EXPECT_EQ(screen.machine.GetCursor().column, 2);
}

}  // namespace
