// Loading and saving the key file, judged by the bytes on C: and what the
// user sees: the values shown after a load, the output prompt, the report of
// a save that failed.
#include <map>
#include <set>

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
    EXPECT_EQ(s.File("PLAIN.KEY"), KeyFileBytes("My keys"));
    EXPECT_TRUE(s.Blank());
    EXPECT_EQ(s.Beeps(), 0u);
}

TEST(KeyFile, ChosenSubstitutesLandInTheSlotsOfTheirFunctionKeys) {
    EditorSession s;
    s.Start(" PICKS.KEY");
    s.Press({ENTER});
    Choose(s, 0, 15);   // F1 -> Gray Up Arrow
    Choose(s, 11, 24);  // F12 -> Keypad Enter
    Choose(s, 47, 25);  // Alt F12 -> F1
    Choose(s, 1, 1);    // F2 -> White Up Arrow
    s.Press({F10, ENTER});
    ASSERT_TRUE(s.Exited());
    // F1, F12, Alt F12 and F2.
    EXPECT_EQ(s.File("PICKS.KEY"), KeyFileBytes("", {{0x3B, 0x48E0}, {0x86, 0xE00D}, {0x8C, 0x3B00}, {0x3C, 0x4800}}));
}

// A file written by other means: odd fixed slots, a value no substitute has.
TEST(KeyFile, ALoadedFileIsShownAndWrittenBackWithIdentityFixedSlots) {
    std::string file = KeyFileBytes("loaded text");
    SetWord(file, KeyWordOffset(0x3B), 0x4800);  // F1: White Up Arrow
    SetWord(file, KeyWordOffset(0x3C), 0x1234);  // F2: no substitute has it
    SetWord(file, KeyWordOffset(0x86), 0x3C00);  // F12: F2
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
    EXPECT_EQ(s.File("ODD.KEY"), KeyFileBytes("loaded text", {{0x3B, 0x4800}, {0x3C, 0x1234}, {0x86, 0x3C00}}));
}

// 100 bytes cover the description and slots 0 to 25: F1 to F10 and Shift F1.
TEST(KeyFile, AShortFileSuppliesOnlyTheSlotsItCovers) {
    std::string file = KeyFileBytes("short");
    for (int k = 0; k < 82; ++k) SetWord(file, 48 + 2 * k, 0x4700);
    file.resize(100);
    EditorSession s;
    s.Machine().PutFile("SHORT.KEY", file);
    s.Start(" SHORT.KEY");
    // 100 bytes are no key file: Enter edits it, and at the save Enter replaces it.
    s.Press({ENTER, ENTER, F10, ENTER, ENTER});
    ASSERT_TRUE(s.Exited());
    std::string expected = KeyFileBytes("short");
    for (int scan = 0x3B; scan <= 0x44; ++scan) SetWord(expected, KeyWordOffset(scan), 0x4700);
    SetWord(expected, KeyWordOffset(0x54), 0x4700);
    EXPECT_EQ(s.File("SHORT.KEY"), expected);
}

TEST(KeyFile, EscAtTheOutputPromptSavesUnderTheNameAsItStands) {
    EditorSession s;
    s.Start(" A.KEY");
    s.Press({ENTER, F10});
    s.Type("B");  // overwrites the A
    s.Press({ESC});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("B.KEY"), KeyFileBytes());
    EXPECT_FALSE(s.File("A.KEY"));
}

// The load only reads: a read-only key file shows its description and keys
// (it used to beep and show the defaults, as if it held nothing).
TEST(KeyFile, AReadOnlyFileIsLoadedAsItIs) {
    std::string file = KeyFileBytes("locked");
    SetWord(file, 48, 0x4800);
    EditorSession s;
    s.Machine().PutFile("RO.KEY", file);
    s.Machine().SetAttributes("RO.KEY", 0x01);
    s.Start(" RO.KEY");
    EXPECT_EQ(s.Beeps(), 0u);
    EXPECT_EQ(s.Text(11, 4, 70), "locked" + std::string(64, ' '));
    s.Press({ENTER});
    EXPECT_EQ(s.Text(7, 31, 24), "\xB3 =>" + Padded("White Up Arrow", 20));
}

// A save that cannot complete leaves the disk as it was and brings the
// output prompt back with the name as typed, the failure line below the box
// and one beep; the edits are kept for the next try. Esc there leaves without
// saving, with exit status 1.
struct FailedSave {
    const char* name;
    const char* reason;  // the line under "The key file could not be saved."
    bool readOnly;
    std::optional<uint64_t> diskSpace;
    const char* typedName = nullptr;  // typed over the offered name, else it is kept
    friend void PrintTo(const FailedSave& c, std::ostream* os) { *os << c.name; }
};

class SaveFailure : public ::testing::TestWithParam<FailedSave> {};

// Types name over the start of the offered name; eight Dels take away what
// is left of the longest name typed before (OLD.KEY, NODIR\NEW.KEY).
void TypeOverName(EditorSession& s, const char* name) {
    s.Type(name);
    s.Press(std::vector<uint16_t>(8, DEL));
}

// Opens OLD.KEY, sets F1 to Gray Up Arrow and asks to save under the name of
// the case; returns what the disk held just before the save.
std::set<std::string> FailOneSave(EditorSession& s, const FailedSave& c, const std::string& old) {
    s.Machine().PutFile("OLD.KEY", old);
    std::filesystem::create_directory(s.Machine().DriveDirectory() / "SUBDIR");
    s.Machine().PutFile("HID.KEY", KeyFileBytes("hidden"));
    s.Machine().SetAttributes("HID.KEY", 0x02);
    s.Start(" OLD.KEY");
    s.Press({ENTER});
    Choose(s, 0, 15);
    s.Press({F10});
    if (c.readOnly) s.Machine().SetAttributes("OLD.KEY", 0x01);
    if (c.typedName) TypeOverName(s, c.typedName);
    s.Machine().SetDiskSpace(c.diskSpace);
    const auto before = s.Files();
    s.Press({ENTER});
    return before;
}

TEST_P(SaveFailure, KeepsTheDiskAsItWasAndAsksAgain) {
    const FailedSave& c = GetParam();
    const std::string old = KeyFileBytes("the old file");
    EditorSession s;
    const size_t beepsBefore = s.Beeps();
    const auto before = FailOneSave(s, c, old);
    ASSERT_TRUE(s.Waiting()) << pcsim::StopName(s.Last().stop) << " " << s.Last().error;
    EXPECT_EQ(s.Files(), before);
    EXPECT_EQ(s.File("OLD.KEY"), old);
    std::string shown = c.typedName ? c.typedName : "OLD.KEY";
    shown.resize(70, ' ');
    EXPECT_EQ(s.Text(10, 27, 26), "  Enter Output File Name  ");
    EXPECT_EQ(s.Text(11, 4, 70), shown);
    EXPECT_EQ(s.Line(15), "    The key file could not be saved." + std::string(80 - 36, ' '));
    EXPECT_EQ(s.Line(16), "    " + std::string(c.reason) + std::string(76 - std::string(c.reason).size(), ' '));
    EXPECT_EQ(s.RunAttr(16, 0, 80), 0x70);
    EXPECT_EQ(s.RunAttr(15, 0, 80), 0x70);
    EXPECT_EQ(s.Line(14), std::string(80, ' '));
    const auto cursor = s.Machine().GetCursor();
    EXPECT_EQ(cursor.row, 11);
    EXPECT_EQ(cursor.column, 4);
    EXPECT_TRUE(cursor.visible);
    // Esc now leaves without saving.
    s.Press({ESC});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(s.Files(), before);
    EXPECT_EQ(s.File("OLD.KEY"), old);
    EXPECT_TRUE(s.Blank());
    EXPECT_EQ(s.Beeps(), beepsBefore + 1);
}

TEST_P(SaveFailure, BeepsOnceAndTheNextTrySavesTheEdits) {
    const FailedSave& c = GetParam();
    EditorSession s;
    FailOneSave(s, c, KeyFileBytes("the old file"));
    const size_t beeps = s.Beeps();
    // The cause goes away; the name is put right where it was wrong.
    s.Machine().SetDiskSpace(std::nullopt);
    s.Machine().SetAttributes("OLD.KEY", 0);
    if (c.typedName) TypeOverName(s, "NEW.KEY");
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File(c.typedName ? "NEW.KEY" : "OLD.KEY"), KeyFileBytes("the old file", {{0x3B, 0x48E0}}));
    EXPECT_EQ(s.Beeps(), beeps);
    EXPECT_TRUE(s.Blank());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SaveFailure,
    ::testing::Values(
        FailedSave{"read_only_target", "The file is read-only or in use.", true, std::nullopt},
        FailedSave{"disk_full_at_start", "The disk is full.", false, 0},
        FailedSave{"disk_full_midway", "The disk is full.", false, 100},
        FailedSave{"missing_directory", "The directory does not exist.", false, std::nullopt, "NODIR\\NEW.KEY"},
        FailedSave{"missing_drive", "The drive is not ready or does not exist.", false, std::nullopt, "Q:NEW.KEY"},
        FailedSave{"directory_name", "The name is a directory or a device.", false, std::nullopt, "SUBDIR"},
        FailedSave{"device_name", "The name is a directory or a device.", false, std::nullopt, "CON"},
        FailedSave{"hidden_file", "The name is a hidden or system file.", false, std::nullopt, "HID.KEY"},
        FailedSave{"name_rule", "The name is against the rule for file names.", false, std::nullopt, "A+B.KEY"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyFile, EachFailedTryBeepsAndEscStillSavesBeforeTheFirst) {
    EditorSession s;
    s.Start(" K.KEY");
    s.Press({ENTER, F10});
    s.Machine().SetDiskSpace(0);
    const size_t beeps = s.Beeps();
    s.Press({ESC});  // no failure shown yet: Esc saves, and fails
    ASSERT_TRUE(s.Waiting());
    s.Press({ENTER});
    ASSERT_TRUE(s.Waiting());
    EXPECT_EQ(s.Beeps(), beeps + 2);
    EXPECT_FALSE(s.File("K.KEY"));
    s.Press({ESC});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_FALSE(s.File("K.KEY"));
}

// The name stands in the field, and the reason under the failure line,
// while the beep of a failed save sounds.
TEST(KeyFile, TheNameIsShownWhileTheFailureBeepSounds) {
    EditorSession s;
    s.Start(" K.KEY");
    s.Press({ENTER, F10});
    s.Machine().SetDiskSpace(0);
    const size_t tones = s.Machine().Tones().size();
    s.Machine().SetRefreshInterval(20);
    s.Machine().PressKey(ENTER);
    bool heard = false;
    for (pcsim::RunResult r = s.Machine().Resume(); r.stop == pcsim::Stop::TimeReached && !heard;
         r = s.Machine().Resume()) {
        const auto& sounded = s.Machine().Tones();
        if (sounded.size() <= tones || sounded.back().stopMs >= 0) continue;
        heard = true;
        EXPECT_EQ(s.Text(11, 4, 6), "K.KEY ");
        EXPECT_EQ(s.Text(16, 4, 18), "The disk is full. ");
    }
    EXPECT_TRUE(heard);
}

std::string Row(const std::string& text) { return "    " + text + std::string(76 - text.size(), ' '); }

// An existing file that is not 212 bytes long is replaced only when the
// question is answered with Enter; any other key goes back to the name, and
// until then the file keeps its bytes.
TEST(KeyFile, AFileThatIsNoKeyFileIsReplacedOnlyAfterTheQuestion) {
    const std::string batch = "@echo off\r\nver\r\n";
    EditorSession s;
    s.Machine().PutFile("AUTOEXEC.BAT", batch);
    s.Start(" K.KEY");
    s.Press({ENTER, F10});
    s.Type("autoexec.bat");
    const auto asked = [&] {
        ASSERT_TRUE(s.Waiting());
        EXPECT_EQ(s.Text(10, 27, 26), "  Enter Output File Name  ");
        EXPECT_EQ(s.Text(11, 4, 13), "autoexec.bat ");
        EXPECT_EQ(s.Line(15), Row("autoexec.bat is not a key file."));
        EXPECT_EQ(s.Line(16), Row("Enter replaces it, any other key edits the name."));
        EXPECT_EQ(s.File("AUTOEXEC.BAT"), batch);
    };
    s.Press({ENTER});
    asked();
    s.Press({ESC});  // back to the name
    ASSERT_TRUE(s.Waiting());
    EXPECT_EQ(s.Text(11, 4, 13), "autoexec.bat ");
    EXPECT_EQ(s.Line(15), std::string(80, ' '));
    s.Press({ENTER});
    asked();
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("AUTOEXEC.BAT"), KeyFileBytes());
    EXPECT_EQ(s.Beeps(), 0u);
}

// The file loaded at start is asked about too: a 64 KB file keeps every byte
// when the user gives another name instead.
TEST(KeyFile, ABigFileLoadedAtStartKeepsItsBytesWhenTheNameIsEdited) {
    std::string big(65536, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 256);
    EditorSession s;
    s.Machine().PutFile("BIG.DAT", big);
    s.Start(" BIG.DAT");
    s.Press({ENTER, ENTER, F10, ENTER});
    ASSERT_TRUE(s.Waiting());
    EXPECT_EQ(s.Line(15), Row("BIG.DAT is not a key file."));
    s.Type("n");  // any other key: back to the name, the n is not typed
    EXPECT_EQ(s.Text(11, 4, 8), "BIG.DAT ");
    s.Type("NEW.KEY");
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("BIG.DAT"), big);
    EXPECT_EQ(s.File("NEW.KEY").value_or("").size(), 212u);
}

// A file to open that is not 212 bytes long is asked about first, on the
// input name box with the name in its field. Enter edits it as a key file
// (what its bytes hold is shown); any other key gives the name prompt with
// the name for editing, and the name typed there is opened instead. The
// file keeps its bytes either way until a save replaces it.
TEST(KeyFile, AFileThatIsNoKeyFileIsAskedAboutBeforeItIsOpened) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* firstLine;
    };
    std::string big(65536, '\x55');
    const Case cases[] = {
        {"a batch file", "@ECHO OFF\r\nVER\r\n" + std::string(44, ' '), "NOTKEY.BAT is not a key file (60 bytes)."},
        {"64 KB", big, "NOTKEY.BAT is not a key file (65536 bytes)."},
        {"empty", "", "NOTKEY.BAT is not a key file (0 bytes)."},
        {"one byte", "x", "NOTKEY.BAT is not a key file (1 byte)."},
        {"213 bytes", std::string(213, 'k'), "NOTKEY.BAT is not a key file (213 bytes)."},
    };
    for (const Case& c : cases) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (typed ? ", typed" : ", command line"));
            for (const bool edit : {true, false}) {
                EditorSession s;
                s.Machine().PutFile("NOTKEY.BAT", c.bytes);
                s.Start(typed ? "" : " NOTKEY.BAT");
                if (typed) {
                    s.Type("NOTKEY.BAT");
                    s.Press({ENTER});
                }
                ASSERT_TRUE(s.Waiting());
                EXPECT_EQ(s.Text(10, 27, 25), "  Enter Input File Name  ");
                EXPECT_EQ(s.Text(11, 4, 11), "NOTKEY.BAT ");
                EXPECT_EQ(s.Line(15), Row(c.firstLine));
                EXPECT_EQ(s.Line(16), Row("Enter edits it as one, any other key gives the name prompt."));
                EXPECT_EQ(s.File("NOTKEY.BAT"), c.bytes);
                if (edit) {
                    s.Press({ENTER});
                    EXPECT_EQ(s.Text(10, 27, 26), "  Enter File Description  ");
                    if (c.bytes.size() >= 9) {
                        EXPECT_EQ(s.Text(11, 4, 9), c.bytes.substr(0, 9));
                    }
                    s.Press({ENTER, ESC});  // left without saving
                } else {
                    s.Press({ESC});  // any other key: the name prompt, the name in it
                    EXPECT_EQ(s.Text(10, 27, 25), "  Enter Input File Name  ");
                    EXPECT_EQ(s.Text(11, 4, 11), "NOTKEY.BAT ");
                    EXPECT_EQ(s.Line(15), std::string(80, ' '));
                    s.Press(std::vector<uint16_t>(10, DEL));
                    s.Type("OTHER.KEY");
                    s.Press({ENTER});
                    EXPECT_EQ(s.Text(10, 27, 26), "  Enter File Description  ");
                    s.Press({ENTER, F10});
                    EXPECT_EQ(s.Text(11, 4, 10), "OTHER.KEY ");
                    s.Press({ENTER});
                    EXPECT_EQ(s.File("OTHER.KEY"), KeyFileBytes());
                }
                ASSERT_TRUE(s.Exited()) << s.Last().error;
                EXPECT_EQ(s.Last().exitCode, 0);
                EXPECT_EQ(s.File("NOTKEY.BAT"), c.bytes);
                EXPECT_EQ(s.Beeps(), 0u);
            }
        }
    }
}

// Files of the user beside the target, under any name (among them the names
// earlier versions used for their own files), are never touched by a save,
// whether it is the target or not. DOS 2, which cannot make up names, too.
TEST(KeyFile, ASaveTouchesNoFileButTheTarget) {
    const std::pair<const char*, const char*> cases[] = {
        {"vga", "OLD.KEY"}, {"vga", "MORVANE.$$N"}, {"vga", "MORVANE.$$O"}, {"dos2", "OLD.KEY"}};
    for (const auto& [profile, target] : cases) {
        SCOPED_TRACE(std::string(profile) + " " + target);
        EditorSession s(*pcsim::Profile::Named(profile));
        const std::map<std::string, std::string> files = {{"OLD.KEY", KeyFileBytes("old")},
                                                          {"MORVANE.$$N", KeyFileBytes("user n")},
                                                          {"MORVANE.$$O", KeyFileBytes("user o")}};
        for (const auto& [name, bytes] : files) s.Machine().PutFile(name, bytes);
        const auto before = s.Files();
        s.Start(std::string(" ") + target);
        s.Press({ENTER});
        Choose(s, 0, 15);
        s.Press({F10, ENTER});
        ASSERT_TRUE(s.Exited());
        EXPECT_EQ(s.Last().exitCode, 0);
        EXPECT_EQ(s.Files(), before);
        for (const auto& [name, bytes] : files) {
            std::string expected = bytes;
            if (name == target) SetWord(expected, KeyWordOffset(0x3B), 0x48E0);
            EXPECT_EQ(s.File(name), expected) << name;
        }
    }
}

TEST(KeyFile, ANewFileIsSavedInTheCurrentDirectoryOfItsDrive) {
    EditorSession s;
    s.Start(" C:NEW.KEY");
    s.Press({ENTER, F10, ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("NEW.KEY"), KeyFileBytes());
    EXPECT_EQ(s.Files(), (std::set<std::string>{"MORVANE.EXE", "NEW.KEY"}));
}

TEST(KeyFile, ASaveIntoADirectoryWorksThereAndLeavesNothingElse) {
    EditorSession s;
    std::filesystem::create_directory(s.Machine().DriveDirectory() / "KEYS");
    s.Machine().PutFile("KEYS\\K.KEY", KeyFileBytes("before"));
    s.Start(" KEYS\\K.KEY");
    s.Press({END});  // cursor behind the loaded text
    s.Type(" after");
    s.Press({ENTER, F10, ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("KEYS\\K.KEY"), KeyFileBytes("before after"));
    EXPECT_EQ(s.Files(), (std::set<std::string>{"KEYS", "KEYS\\K.KEY", "MORVANE.EXE"}));
}

}  // namespace
}  // namespace editor_test
