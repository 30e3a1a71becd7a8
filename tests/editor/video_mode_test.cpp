// The caller's video mode: the editor keeps the 80-column text modes (2, 3
// and 7, any number of rows), runs in mode 3 (mode 7 on a monochrome adapter)
// from any other, and sets the caller's mode back at its end, with the screen
// cleared.
#include "platform/bios_data.h"
#include "tests/editor/editor_session.h"

namespace editor_test {
namespace {

void SetMode(pcsim::Machine& m, uint8_t mode) {
    pcsim::Regs r;
    r.ax = mode;
    m.Interrupt(0x10, r);
}

uint8_t Mode(const pcsim::Machine& m) { return m.PeekByte(BDA_SEGMENT, BDA_VIDEO_MODE); }

struct ModeCase {
    const char* profile;
    uint8_t caller;
    uint8_t editor;  // the mode the editor runs in
    int callerColumns;
};

TEST(VideoMode, TheEditorRunsInEightyColumnTextAndGivesTheCallersModeBack) {
    const ModeCase cases[] = {
        {"vga", 0, 3, 40},    {"vga", 1, 3, 40},    {"vga", 4, 3, 40},    {"vga", 5, 3, 40}, {"vga", 6, 3, 80},
        {"vga", 0x0D, 3, 40}, {"vga", 0x12, 3, 80}, {"vga", 0x13, 3, 40}, {"vga", 2, 2, 80}, {"vga", 3, 3, 80},
        {"vga50", 3, 3, 80},  {"mda", 7, 7, 80},    {"mda", 6, 7, 80},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " mode " + std::to_string(c.caller));
        EditorSession s(*pcsim::Profile::Named(c.profile));
        SetMode(s.Machine(), c.caller);
        s.Start(" K.KEY");
        ASSERT_TRUE(s.Waiting()) << s.Last().error;
        EXPECT_EQ(Mode(s.Machine()), c.editor);
        EXPECT_EQ(s.Machine().Columns(), 80);
        EXPECT_EQ(s.Text(10, 27, 26), "  Enter File Description  ");
        s.Press({ENTER});
        EXPECT_EQ(s.Text(3, 8, 34), "Select the key you want to change:");
        EXPECT_EQ(s.Text(21, 5, 5), "Enter");
        s.Press({F10, ENTER});
        ASSERT_TRUE(s.Exited()) << s.Last().error;
        EXPECT_EQ(s.Last().exitCode, 0);
        EXPECT_EQ(s.File("K.KEY"), KeyFileBytes());
        EXPECT_EQ(Mode(s.Machine()), c.caller);
        EXPECT_EQ(s.Machine().Columns(), c.callerColumns);
        if (c.caller <= 3 || c.caller == 7) {
            EXPECT_TRUE(s.Blank());
            EXPECT_EQ(s.RunAttr(0, 0, c.callerColumns), 0x07);
        }
    }
}

// The invalid-name report stands in the caller's 40 columns, at the rows it
// would take in 80, with the beep and exit code 1.
TEST(VideoMode, TheInvalidNameReportIsShownInTheCallersMode) {
    EditorSession s;
    SetMode(s.Machine(), 1);
    s.Start(" NUL");
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(Mode(s.Machine()), 1);
    EXPECT_EQ(s.Line(20), "The file name you entered is invalid.   ");
    EXPECT_EQ(s.Line(21), "Result = 0" + std::string(30, ' '));
    EXPECT_EQ(s.Line(22), "Filename = NUL" + std::string(26, ' '));
    EXPECT_EQ(s.Line(23), "The name is a directory or a device.    ");
    for (int r : {0, 19, 24}) EXPECT_EQ(s.Line(r), std::string(40, ' ')) << "row " << r;
    EXPECT_EQ(s.Beeps(), 1u);
}

}  // namespace
}  // namespace editor_test
