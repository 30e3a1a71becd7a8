// Loading and saving the key file, judged by the bytes on C: and what the
// user sees: the values shown after a load, the output prompt, the report of
// a save that failed.
#include "tests/editor/editor_session.h"

namespace editor_test {
namespace {

// Goes from the function-key list to the substitute list on `fkey` (Downs from
// the top) and picks substitute `sub` (Downs from the top).
void Choose(EditorSession& s, int fkey, int sub) {
    s.Press({HOME});
    s.Press(std::vector<uint16_t>(fkey, DOWN));
    s.Press({ENTER});
    s.Press(std::vector<uint16_t>(sub, DOWN));
    s.Press({ENTER});
}

TEST(KeyFile, SavingWithoutChangesWritesTheIdentityFileWithTheDescription) {
    EditorSession s;
    s.Start(" PLAIN.KEY");
    s.Type("My keys  ");
    s.Press({ENTER, F10});
    // The output prompt offers the name for editing, blank-padded to 70.
    EXPECT_EQ(s.Text(10, 27, 26), "  Enter Output File Name  ");
    EXPECT_EQ(s.Text(11, 4, 70), "PLAIN.KEY" + std::string(61, ' '));
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("PLAIN.KEY"), IdentityKeyFile("My keys"));
    EXPECT_TRUE(s.Blank());
    EXPECT_EQ(s.Beeps(), 0u);
}

TEST(KeyFile, ChosenSubstitutesLandInTheSlotsOfTheirFunctionKeys) {
    EditorSession s;
    s.Start(" PICKS.KEY");
    s.Press({ENTER});
    Choose(s, 0, 15);    // F1 -> Gray Up Arrow
    Choose(s, 11, 24);   // F12 -> Keypad Enter
    Choose(s, 47, 25);   // Alt F12 -> F1
    Choose(s, 1, 1);     // F2 -> White Up Arrow
    s.Press({F10, ENTER});
    ASSERT_TRUE(s.Exited());
    std::string expected = IdentityKeyFile();
    SetWord(expected, 48, 0x48E0);
    SetWord(expected, 198, 0xE00D);
    SetWord(expected, 210, 0x3B00);
    SetWord(expected, 50, 0x4800);
    EXPECT_EQ(s.File("PICKS.KEY"), expected);
}

// A file written by other means: odd fixed slots, a value no substitute has.
TEST(KeyFile, ALoadedFileIsShownAndWrittenBackWithIdentityFixedSlots) {
    std::string file = IdentityKeyFile("loaded text");
    SetWord(file, Slot(0x3B), 0x4800);              // F1: White Up Arrow
    SetWord(file, Slot(0x3C), 0x1234);              // F2: no substitute has it
    SetWord(file, Slot(0x86), 0x3C00);              // F12: F2
    for (int k = 10; k <= 24; ++k) SetWord(file, 48 + 2 * k, 0xABCD);
    for (int k = 55; k <= 73; ++k) SetWord(file, 48 + 2 * k, 0x0001);
    EditorSession s;
    s.Machine().PutFile("ODD.KEY", file);
    s.Start(" ODD.KEY");
    EXPECT_EQ(s.Text(11, 4, 12), "loaded text ");
    s.Press({ENTER});
    EXPECT_EQ(s.Text(7, 31, 29), "\xB3 =>" + Padded("White Up Arrow", 25));
    EXPECT_EQ(s.Text(8, 31, 29), "\xB3 =>" + Padded("1234", 25));
    EXPECT_EQ(s.Text(9, 31, 29), "\xB3 =>" + Padded("F3", 20) + "     ");
    s.Press(std::vector<uint16_t>(11, DOWN));
    EXPECT_EQ(s.Text(16, 31, 29), "\xB3 =>" + Padded("F2", 25));
    s.Press({F10, ENTER});
    ASSERT_TRUE(s.Exited());
    std::string expected = IdentityKeyFile("loaded text");
    SetWord(expected, Slot(0x3B), 0x4800);
    SetWord(expected, Slot(0x3C), 0x1234);
    SetWord(expected, Slot(0x86), 0x3C00);
    EXPECT_EQ(s.File("ODD.KEY"), expected);
}

// 100 bytes cover the description and slots 0 to 25: F1 to F10 and Shift F1.
TEST(KeyFile, AShortFileSuppliesOnlyTheSlotsItCovers) {
    std::string file = IdentityKeyFile("short");
    for (int k = 0; k < 82; ++k) SetWord(file, 48 + 2 * k, 0x4700);
    file.resize(100);
    EditorSession s;
    s.Machine().PutFile("SHORT.KEY", file);
    s.Start(" SHORT.KEY");
    s.Press({ENTER, F10, ENTER});
    ASSERT_TRUE(s.Exited());
    std::string expected = IdentityKeyFile("short");
    for (int scan = 0x3B; scan <= 0x44; ++scan) SetWord(expected, Slot(scan), 0x4700);
    SetWord(expected, Slot(0x54), 0x4700);
    EXPECT_EQ(s.File("SHORT.KEY"), expected);
}

TEST(KeyFile, EscAtTheOutputPromptSavesUnderTheNameAsItStands) {
    EditorSession s;
    s.Start(" A.KEY");
    s.Press({ENTER, F10});
    s.Type("B");   // overwrites the A
    s.Press({ESC});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("B.KEY"), IdentityKeyFile());
    EXPECT_FALSE(s.File("A.KEY"));
}

TEST(KeyFile, AFileThatCannotBeOpenedBeepsAndTheEditorGoesOnWithDefaults) {
    std::string file = IdentityKeyFile("locked");
    SetWord(file, 48, 0x4800);
    EditorSession s;
    s.Machine().PutFile("RO.KEY", file);
    s.Machine().SetAttributes("RO.KEY", 0x01);
    s.Start(" RO.KEY");
    EXPECT_EQ(s.Beeps(), 1u);
    EXPECT_EQ(s.Text(11, 4, 70), std::string(70, ' '));
    s.Press({ENTER});
    EXPECT_EQ(s.Text(7, 31, 24), "\xB3 =>" + Padded("F1", 20));
}

// A save that cannot complete leaves the old file as it was, removes what it
// wrote, reports it on one line where the name was typed, and exits with 1.
struct FailedSave {
    const char* name;
    bool readOnly;
    std::optional<uint64_t> diskSpace;
    bool lockedPreviousName = false;   // a read-only MORVANE.$$O blocks moving the old file aside
    friend void PrintTo(const FailedSave& c, std::ostream* os) { *os << c.name; }
};

class SaveFailure : public ::testing::TestWithParam<FailedSave> {};

TEST_P(SaveFailure, KeepsTheOldFileAndIsReported) {
    const std::string old = IdentityKeyFile("the old file");
    EditorSession s;
    s.Machine().PutFile("OLD.KEY", old);
    if (GetParam().readOnly) s.Machine().SetAttributes("OLD.KEY", 0x01);
    if (GetParam().lockedPreviousName) {
        s.Machine().PutFile("MORVANE.$$O", "stale");
        s.Machine().SetAttributes("MORVANE.$$O", 0x01);
    }
    s.Start(" OLD.KEY");
    const size_t beepsBefore = s.Beeps();
    s.Press({ENTER});
    Choose(s, 0, 15);
    s.Press({F10});
    s.Machine().SetDiskSpace(GetParam().diskSpace);
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(s.File("OLD.KEY"), old);
    EXPECT_FALSE(s.File("MORVANE.$$N"));
    if (!GetParam().lockedPreviousName) EXPECT_FALSE(s.File("MORVANE.$$O"));
    EXPECT_EQ(s.Line(11), "    The key file could not be saved." + std::string(80 - 36, ' '));
    EXPECT_EQ(s.RunAttr(11, 0, 80), 0x07);
    EXPECT_EQ(s.Beeps(), beepsBefore + 1);
    const auto cursor = s.Machine().GetCursor();
    EXPECT_EQ(cursor.row, 12);
    EXPECT_EQ(cursor.column, 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, SaveFailure,
                         ::testing::Values(FailedSave{"read_only_target", true, std::nullopt},
                                           FailedSave{"disk_full_at_start", false, 0},
                                           FailedSave{"disk_full_midway", false, 100},
                                           FailedSave{"old_file_cannot_move_aside", false, std::nullopt, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The save writes its new file under MORVANE.$$N and moves the old one to
// MORVANE.$$O; a key file of either name would be overwritten before the new
// one is complete, so saving under them is refused.
TEST(KeyFile, TheSavesOwnNamesAreRefusedAsTargets) {
    const std::string old = IdentityKeyFile("the old file");
    EditorSession s;
    s.Machine().PutFile("MORVANE.$$N", old);
    s.Start(" MORVANE.$$N");
    s.Press({ENTER, F10, ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(s.File("MORVANE.$$N"), old);
    EXPECT_EQ(s.Text(11, 4, 32), "The key file could not be saved.");
}

TEST(KeyFile, SavingIntoAMissingDirectoryIsReported) {
    EditorSession s;
    s.Start(" NEW.KEY");
    s.Press({ENTER, F10});
    s.Type("NODIR\\NEW.KEY");
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(s.Text(11, 4, 32), "The key file could not be saved.");
}

TEST(KeyFile, ASaveIntoADirectoryWritesItsTemporaryFileThere) {
    EditorSession s;
    std::filesystem::create_directory(s.Machine().DriveDirectory() / "KEYS");
    s.Machine().PutFile("KEYS\\K.KEY", IdentityKeyFile("before"));
    s.Start(" KEYS\\K.KEY");
    s.Press({END});   // cursor behind the loaded text
    s.Type(" after");
    s.Press({ENTER, F10, ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("KEYS\\K.KEY"), IdentityKeyFile("before after"));
    EXPECT_FALSE(s.File("KEYS\\MORVANE.$$N"));
    EXPECT_FALSE(s.File("KEYS\\MORVANE.$$O"));
    EXPECT_FALSE(s.File("MORVANE.$$N"));
}

}  // namespace
}  // namespace editor_test
