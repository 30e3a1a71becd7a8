// Critical errors at the editor's save: the editor answers them itself, so
// DOS draws no question over its screen, and the output prompt comes back
// with the reason under it; Esc then gives up as after any failed save.
#include <filesystem>

#include "tests/editor/editor_session.h"

namespace editor_test {
namespace {

constexpr int kNoteRow = 15;  // the prompt's two note lines

struct CriticalCase {
    const char* name;
    bool diskette;  // a diskette in A: (else the drive is not ready)
    bool writeProtected;
    const char* reason;
    friend void PrintTo(const CriticalCase& c, std::ostream* os) { *os << c.name; }
};

class CriticalErrorAtSave : public ::testing::TestWithParam<CriticalCase> {};

TEST_P(CriticalErrorAtSave, GivesTheReasonInTheEditorsOwnScreen) {
    const CriticalCase& c = GetParam();
    pcsim::Profile profile;
    profile.floppyDrives = 2;
    EditorSession s(profile);
    const auto disk = s.Machine().DriveDirectory() / "disk-a";
    std::filesystem::create_directory(disk);
    if (c.diskette) s.Machine().InsertDiskette(0, disk, c.writeProtected);
    s.Start(" CB.KBD");
    s.Type("ab");
    s.Press({ENTER, F10});
    s.Press({END});
    for (int i = 0; i < 6; ++i) s.Press({BACKSPACE});
    s.Type("A:\\CB.KBD");
    s.Press({ENTER});
    ASSERT_TRUE(s.Waiting()) << "the editor ended: exit code " << s.Last().exitCode;
    EXPECT_NE(s.Line(kNoteRow).find("The key file could not be saved."), std::string::npos) << s.Line(kNoteRow);
    EXPECT_NE(s.Line(kNoteRow + 1).find(c.reason), std::string::npos) << s.Line(kNoteRow + 1);
    for (const std::string& line : s.Machine().ScreenText()) {
        EXPECT_EQ(line.find("Abort"), std::string::npos) << line;
        EXPECT_EQ(line.find("drive A"), std::string::npos) << line;
    }
    EXPECT_FALSE(std::filesystem::exists(disk / "CB.KBD"));

    // The same save to C: then works.
    s.Press({END});
    for (int i = 0; i < 9; ++i) s.Press({BACKSPACE});
    s.Type("CB.KBD");
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("CB.KBD"), KeyFileBytes("ab"));
}

INSTANTIATE_TEST_SUITE_P(Drives, CriticalErrorAtSave,
                         ::testing::Values(CriticalCase{"NotReady", false, false,
                                                        "The drive is not ready or does not exist."},
                                           CriticalCase{"WriteProtected", true, true, "The disk is write-protected."}),
                         [](const auto& info) { return std::string(info.param.name); });

// One floppy drive: B: is A:'s phantom. A name on B: brings the editor's own
// request for the diskette into the note line, not DOS's swap prompt; the
// key that answers it makes B: the active letter, and the save goes on.
TEST(PhantomDrive, TheEditorAsksForTheDisketteInItsOwnNoteLine) {
    pcsim::Profile profile;
    profile.floppyDrives = 1;
    EditorSession s(profile);
    const auto disk = s.Machine().DriveDirectory() / "disk";
    std::filesystem::create_directory(disk);
    s.Machine().InsertDiskette(0, disk);
    s.Start(" CB.KBD");
    s.Type("ab");
    s.Press({ENTER, F10, END});
    for (int i = 0; i < 6; ++i) s.Press({BACKSPACE});
    s.Type("B:\\CB.KBD");
    s.Press({ENTER});
    ASSERT_TRUE(s.Waiting());
    EXPECT_NE(s.Line(kNoteRow).find("Insert the diskette for drive B: and press a key"), std::string::npos)
        << s.Line(kNoteRow);
    for (const std::string& line : s.Machine().ScreenText()) {
        EXPECT_EQ(line.find("Insert diskette"), std::string::npos) << line;
    }
    EXPECT_NE(s.Text(11, 0, 80).find("B:\\CB.KBD"), std::string::npos) << "the name field is gone";
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.Machine().TakeOutput().find("Insert"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(disk / "CB.KBD"));
}

}  // namespace
}  // namespace editor_test
