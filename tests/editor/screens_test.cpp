// The editor's screens as the user sees them, against reviewed golden
// screens: the prompt box and both pick lists in pcsim, and the title box,
// which stands for one second only, drawn from the editor's own template by
// the console renderer on a host-attached machine.
#include "console/screen.h"
#include "console/screen_template.h"
#include "editor/screens.h"
#include "platform/platform.h"
#include "tests/editor/editor_session.h"
#include "tests/editor/golden.h"

namespace editor_test {
namespace {

CellReader Cells(const pcsim::Machine& m) {
    return [&m](int r, int c) { return std::pair{m.CharAt(r, c), m.AttributeAt(r, c)}; };
}

TEST(Screens, InputNamePrompt) {
    EditorSession s;
    s.Start();
    ExpectGolden(ScreenBlock(Cells(s.Machine()), 9, 14), "input_name_prompt");
}

TEST(Screens, FunctionKeyListAtStart) {
    EditorSession s;
    s.Start(" SCREEN.KEY");
    s.Press({ENTER});
    ExpectGolden(ScreenBlock(Cells(s.Machine()), 1, 24), "function_key_list");
}

// With a resident VORTREL of this build its remaps are off, and the list
// says so above its help line.
TEST(Screens, FunctionKeyListWithTheRemapsOff) {
    EditorSession s;
    s.Machine().PutHostFile("VORTREL.EXE", VORTREL_EXE);
    s.Machine().PutFile("REMAPS.KBD", KeyFileBytes());
    ASSERT_EQ(s.Machine().Run("C:\\VORTREL.EXE", " REMAPS.KBD").exitCode, 0);
    s.Start(" SCREEN.KEY");
    s.Press({ENTER});
    ExpectGolden(ScreenBlock(Cells(s.Machine()), 1, 24), "function_key_list_remaps_off");
}

// The question before a file that is no key file is opened.
TEST(Screens, QuestionBeforeAFileThatIsNoKeyFileIsOpened) {
    EditorSession s;
    s.Machine().PutFile("NOTKEY.BAT", "@ECHO OFF\r\n");
    s.Start(" NOTKEY.BAT");
    ExpectGolden(ScreenBlock(Cells(s.Machine()), 9, 17), "not_a_key_file_question");
}

TEST(Screens, SubstituteKeyListAtStart) {
    EditorSession s;
    s.Start(" SCREEN.KEY");
    s.Press({ENTER, ENTER});
    ExpectGolden(ScreenBlock(Cells(s.Machine()), 2, 23), "substitute_key_list");
}

// The title box as the editor draws it: cleared to 0x70, centred for the
// screen's width, row 4. The display is set up once per process, so only one
// profile can be drawn here; the monochrome palette is checked in pcsim.
std::string TitleOn(const pcsim::Profile& profile, Palette palette) {
    pcsim::Machine m(profile);
    platform::host::Attach(&m);
    InitDisplay();
    attribute = 0x70;
    ClearScreen();
    column = TitleColumn(columns);
    row = TITLE_ROW;
    RenderTemplate(TitleScreen, palette, nullptr);
    const uint16_t endColumn = column, endRow = row;
    const uint8_t endAttribute = attribute;
    std::string block = ScreenBlock(Cells(m), 3, 20);
    platform::host::Attach(nullptr);
    EXPECT_EQ(endColumn, 0);
    EXPECT_EQ(endRow, 20);
    EXPECT_EQ(endAttribute, palette[0]);
    return block;
}

TEST(Screens, TitleBoxInColour) { ExpectGolden(TitleOn(pcsim::Profile{}, ColourPalette), "title_colour"); }

}  // namespace
}  // namespace editor_test
