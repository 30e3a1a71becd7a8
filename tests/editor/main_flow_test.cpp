// The editor's main flow: where the file name comes from, the prompts, the
// existence test, the invalid-name report, the edit loop and the two ends.
#include <filesystem>
#include <map>

#include "tests/editor/editor_session.h"
#include "tests/support/name_rule_cases.h"

namespace editor_test {
namespace {

const char kInputTitle[] = "  Enter Input File Name  ";
const char kDescriptionTitle[] = "  Enter File Description  ";
const char kFunctionListHeading[] = "Select the key you want to change:";

std::vector<std::string> DriveFiles(pcsim::Machine& m) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m.DriveDirectory())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file of drive C: with its bytes.
std::map<std::string, std::string> DriveContents(pcsim::Machine& m) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(m.DriveDirectory())) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().lexically_relative(m.DriveDirectory()).string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files[name] = m.ReadFile(name).value_or("(unreadable)");
    }
    return files;
}

// Entries that a refused name may be taken by: a directory, a hidden and a
// system file, and a normal file that a wildcard matches.
void PutEntriesNamesCanMeet(pcsim::Machine& m) {
    std::filesystem::create_directory(m.DriveDirectory() / "SUB");
    m.PutFile("H.KBD", KeyFileBytes("hidden"));
    m.SetAttributes("H.KBD", 0x02);
    m.PutFile("S.KBD", KeyFileBytes("system"));
    m.SetAttributes("S.KBD", 0x04);
    m.PutFile("W.KBD", KeyFileBytes("wildcard match"));
}

struct NameSource {
    const char* tail;
    const char* firstPrompt;
    friend void PrintTo(const NameSource& n, std::ostream* os) { *os << '"' << n.tail << '"'; }
};

class FileNameSource : public ::testing::TestWithParam<NameSource> {};

TEST_P(FileNameSource, OneArgumentIsTheNameOtherwiseItIsAskedFor) {
    EditorSession s;
    s.Start(GetParam().tail);
    ASSERT_TRUE(s.Waiting()) << s.Last().error;
    EXPECT_EQ(s.Text(10, 27, std::string(GetParam().firstPrompt).size()), GetParam().firstPrompt);
    // The field is where the cursor is.
    auto cursor = s.Machine().GetCursor();
    EXPECT_EQ(cursor.row, 11);
    EXPECT_EQ(cursor.column, 4);
}

INSTANTIATE_TEST_SUITE_P(Tails, FileNameSource,
                         ::testing::Values(NameSource{"", kInputTitle}, NameSource{" ONE.KEY TWO.KEY", kInputTitle},
                                           NameSource{" ONE.KEY", kDescriptionTitle}));

TEST(MainFlow, EscAtTheNamePromptEndsWithTheScreenClearedAndTheCursorBack) {
    EditorSession s;
    const auto before = s.Machine().GetCursor();
    s.Start();
    s.Press({ESC});
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_TRUE(s.Blank());
    EXPECT_EQ(s.RunAttr(0, 0, 80), 0x07);
    EXPECT_EQ(s.RunAttr(24, 0, 80), 0x07);
    const auto after = s.Machine().GetCursor();
    EXPECT_EQ(after.row, before.row);
    EXPECT_EQ(after.column, before.column);
    EXPECT_EQ(after.shape, before.shape);
    EXPECT_TRUE(after.visible);
    EXPECT_EQ(DriveFiles(s.Machine()), std::vector<std::string>{"MORVANE.EXE"});
}

TEST(MainFlow, ANewNameLeavesNoFileWhenTheUserLeavesWithoutSaving) {
    EditorSession s;
    s.Start();
    s.Type("NEW.KEY");
    s.Press({ENTER});
    // At the description prompt the test file has been created and removed.
    EXPECT_EQ(s.Text(10, 27, 26), kDescriptionTitle);
    EXPECT_FALSE(s.File("NEW.KEY"));
    s.Press({ENTER});
    EXPECT_EQ(s.Text(3, 8, 34), kFunctionListHeading);
    s.Press({ESC});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(DriveFiles(s.Machine()), std::vector<std::string>{"MORVANE.EXE"});
    EXPECT_TRUE(s.Blank());
}

// Why a name is refused: the last line of the report, as a failed save says it.
const char kNameRule[] = "The name is against the rule for file names.";
const char kDeviceOrDirectory[] = "The name is a directory or a device.";
const char kHidden[] = "The name is a hidden or system file.";
const char kNoDirectory[] = "The directory does not exist.";
const char kNoDrive[] = "The drive is not ready or does not exist.";

struct TypedRefusal {
    std::string typed;
    uint16_t endingKey;
    std::string resultLine;
    std::string shown;  // the name in the report: as typed, without blanks around it
    std::string reason;
    friend void PrintTo(const TypedRefusal& t, std::ostream* os) { *os << '"' << t.typed << '"'; }
};

class RefusedTypedName : public ::testing::TestWithParam<TypedRefusal> {};

// The report stands at the prompt's field; the key that ended the prompt is
// shown in lower-case hexadecimal, the name as typed. Nothing on the disk is
// touched.
TEST_P(RefusedTypedName, GivesTheInvalidNameReportAtTheField) {
    const TypedRefusal& t = GetParam();
    EditorSession s;
    PutEntriesNamesCanMeet(s.Machine());
    const auto before = DriveContents(s.Machine());
    s.Start();
    s.Type(t.typed);
    s.Press({t.endingKey});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(DriveContents(s.Machine()), before);
    EXPECT_EQ(s.Line(11), "    The file name you entered is invalid." + std::string(80 - 41, ' '));
    EXPECT_EQ(s.Text(12, 0, t.resultLine.size() + 1), t.resultLine + " ");
    const std::string nameLine = "Filename = " + t.shown + " ";
    EXPECT_EQ(s.Text(13, 0, nameLine.size()), nameLine);
    EXPECT_EQ(s.Line(14), t.reason + std::string(80 - t.reason.size(), ' '));
    EXPECT_EQ(s.RunAttr(11, 0, 80), 0x07);
    for (int r : {0, 10, 15, 24}) EXPECT_EQ(s.Line(r), std::string(80, ' ')) << "row " << r;
    const auto cursor = s.Machine().GetCursor();
    EXPECT_EQ(cursor.row, 15);
    EXPECT_EQ(cursor.column, 0);
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(s.Beeps(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedTypedName,
    ::testing::Values(TypedRefusal{"", ENTER, "Result = 1c0d", "", kNameRule},
                      TypedRefusal{"   ", ENTER, "Result = 1c0d", "", kNameRule},
                      TypedRefusal{"NODIR\\A.KEY", DOWN, "Result = 5000", "NODIR\\A.KEY", kNoDirectory},
                      TypedRefusal{"nul", ENTER, "Result = 1c0d", "nul", kDeviceOrDirectory},
                      TypedRefusal{"con.kbd", ENTER, "Result = 1c0d", "con.kbd", kDeviceOrDirectory},
                      TypedRefusal{"h.kbd", ENTER, "Result = 1c0d", "h.kbd", kHidden},
                      TypedRefusal{"*.kbd", ENTER, "Result = 1c0d", "*.kbd", kNameRule},
                      TypedRefusal{"?.kbd", ENTER, "Result = 1c0d", "?.kbd", kNameRule},
                      TypedRefusal{"q:a.kbd", ENTER, "Result = 1c0d", "q:a.kbd", kNoDrive}));

struct RefusedName {
    std::string tail;
    std::string shown;
    std::string reason;
    int messageRow = 20;  // a name over two rows scrolls the report up by one
    friend void PrintTo(const RefusedName& n, std::ostream* os) { *os << n.tail.substr(0, 20); }
};

class RefusedCommandLineName : public ::testing::TestWithParam<RefusedName> {};

TEST_P(RefusedCommandLineName, IsReportedBelowTheTitleRowsWithResultZero) {
    EditorSession s;
    PutEntriesNamesCanMeet(s.Machine());
    const auto before = DriveContents(s.Machine());
    s.Start(GetParam().tail);
    ASSERT_TRUE(s.Exited()) << pcsim::StopName(s.Last().stop) << " " << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(DriveContents(s.Machine()), before);
    const int at = GetParam().messageRow;
    EXPECT_EQ(s.Text(at, 0, 38), "The file name you entered is invalid. ");
    EXPECT_EQ(s.Text(at + 1, 0, 11), "Result = 0 ");
    const std::string expected = "Filename = " + GetParam().shown;
    EXPECT_EQ(s.Text(at + 2, 0, expected.size()), expected);
    const std::string& reason = GetParam().reason;
    EXPECT_EQ(s.Line(23), reason + std::string(80 - reason.size(), ' '));
    EXPECT_EQ(s.Machine().GetCursor().row, 24);
    EXPECT_EQ(s.Beeps(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedCommandLineName,
    ::testing::Values(RefusedName{" NODIR\\A.KEY", "NODIR\\A.KEY", kNoDirectory},
                      RefusedName{" Q:A.KEY", "Q:A.KEY", kNoDrive},    // missing drive
                      RefusedName{" SUB", "SUB", kDeviceOrDirectory},  // a directory's name
                      RefusedName{" H.KBD", "H.KBD", kHidden},         // a hidden file
                      RefusedName{" S.KBD", "S.KBD", kHidden},         // a system file
                      RefusedName{" NUL", "NUL", kDeviceOrDirectory},  // devices
                      RefusedName{" CON", "CON", kDeviceOrDirectory},
                      RefusedName{" prn.kbd", "prn.kbd", kDeviceOrDirectory},
                      RefusedName{" SUB\\AUX", "SUB\\AUX", kDeviceOrDirectory},
                      RefusedName{" *.KBD", "*.KBD", kNameRule},  // wildcards
                      RefusedName{" W?KBD", "W?KBD", kNameRule}, RefusedName{" A+B.KBD", "A+B.KBD", kNameRule},
                      // 71 characters do not fit the 70 of the output field
                      RefusedName{" " + std::string(71, 'K'), std::string(69, 'K'), kNameRule, 19},
                      RefusedName{" " + std::string(79, 'K'), std::string(69, 'K'), kNameRule, 19},
                      // 80 characters do not fit the 79 of the name buffer
                      RefusedName{" " + std::string(80, 'K'), std::string(69, 'K'), kNameRule, 19}));

// Names against DOS's name rule typed at the prompt get the invalid-name
// report, with nothing on the disk touched, even where a DOS would take them
// as a file that is there; names of the path syntax the rule keeps go on to
// the description.
TEST(MainFlow, TheNameRuleDecidesWhichTypedNamesAreInvalid) {
    for (const auto& [name, why] : name_rule::kRefused) {
        SCOPED_TRACE(why);
        EditorSession s;
        std::filesystem::create_directory(s.Machine().DriveDirectory() / "SUB");
        for (const char* decoy : name_rule::kNameRuleDecoys) s.Machine().PutFile(decoy, KeyFileBytes("decoy"));
        const auto before = DriveContents(s.Machine());
        s.Start();
        s.Type(name);
        s.Press({ENTER});
        ASSERT_TRUE(s.Exited()) << name;
        EXPECT_EQ(s.Last().exitCode, 1) << name;
        EXPECT_EQ(s.Text(11, 4, 37), "The file name you entered is invalid.") << name;
        std::string shown = name;  // the bell character rings instead of showing
        shown.erase(std::remove(shown.begin(), shown.end(), '\a'), shown.end());
        EXPECT_EQ(s.Text(13, 0, 12 + shown.size()), "Filename = " + shown + " ") << name;
        EXPECT_EQ(DriveContents(s.Machine()), before) << name;
    }
    for (const char* name : name_rule::kAllowed) {
        EditorSession s;
        std::filesystem::create_directory(s.Machine().DriveDirectory() / "SUB");
        s.Start();
        s.Type(name);
        s.Press({ENTER});
        EXPECT_EQ(s.Text(10, 27, 26), kDescriptionTitle) << name;
    }
}

// Keypad "/" types "/" in the name and in the description, and the keypad
// Enter ends each field as Enter does: the file lands in SUB.
TEST(MainFlow, KeypadSlashTypesASlashAndKeypadEnterEndsTheField) {
    constexpr uint16_t KEYPAD_SLASH = 0xE02F;
    EditorSession s;
    std::filesystem::create_directory(s.Machine().DriveDirectory() / "SUB");
    s.Start();
    s.Type("sub");
    s.Press({KEYPAD_SLASH});
    s.Type("x.kbd");
    s.Press({KEYPAD_ENTER});
    ASSERT_EQ(s.Text(10, 27, 26), kDescriptionTitle);
    s.Type("a");
    s.Press({KEYPAD_SLASH});
    s.Type("b");
    EXPECT_EQ(s.Text(11, 4, 4), "a/b ");
    s.Press({KEYPAD_ENTER});
    ASSERT_EQ(s.Text(3, 8, 34), kFunctionListHeading);
    s.Press({F10});
    EXPECT_EQ(s.Text(11, 4, 10), "sub/x.kbd ");
    s.Press({KEYPAD_ENTER});
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("SUB\\X.KBD"), KeyFileBytes("a/b"));
    EXPECT_EQ(DriveFiles(s.Machine()), (std::vector<std::string>{"MORVANE.EXE", "SUB"}));
}

// Blanks typed around a name (Left at the start of the field slides the text
// right) are dropped: the output prompt shows the name without them, and the
// file is saved under it.
TEST(MainFlow, BlanksAroundATypedNameAreDropped) {
    EditorSession s;
    s.Start();
    s.Press({0x4B00, 0x4B00});  // Left twice: two blanks in front
    s.Type("K.KBD  ");
    s.Press({ENTER, ENTER, F10});
    EXPECT_EQ(s.Text(11, 4, 70), "K.KBD" + std::string(65, ' '));
    s.Press({0x4B00, ENTER});  // a blank in front again
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(DriveFiles(s.Machine()), (std::vector<std::string>{"K.KBD", "MORVANE.EXE"}));
    EXPECT_EQ(s.File("K.KBD"), KeyFileBytes());
}

// Alt+G gives character code 0; it types nothing, in a name or in the
// description, and does not end the field.
TEST(MainFlow, AltGTypesNothing) {
    constexpr uint16_t ALT_G = 0x2200;
    EditorSession s;
    s.Start();
    s.Type("K");
    s.Press({ALT_G});
    s.Type(".KBD");
    s.Press({ENTER});
    s.Type("ab");
    s.Press({ALT_G});
    s.Type("cd");
    EXPECT_EQ(s.Text(11, 4, 5), "abcd ");
    s.Press({ENTER, F10});
    EXPECT_EQ(s.Text(11, 4, 6), "K.KBD ");
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(DriveFiles(s.Machine()), (std::vector<std::string>{"K.KBD", "MORVANE.EXE"}));
    EXPECT_EQ(s.File("K.KBD"), KeyFileBytes("abcd"));
}

TEST(MainFlow, EscAtTheDescriptionPromptGoesOnWithWhatWasTyped) {
    EditorSession s;
    s.Start(" DESC.KEY");
    s.Type("half typed");
    s.Press({ESC});
    EXPECT_EQ(s.Text(3, 8, 34), kFunctionListHeading);
    s.Press({F10, ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("DESC.KEY"), KeyFileBytes("half typed"));
}

// Function key 30 (Ctrl F7) picked on row 12: the substitute list comes and
// goes, and the function-key list is back with the same entry on the same row
// showing its new value. Esc in the substitute list changes nothing.
TEST(MainFlow, TheFunctionKeyListComesBackAtTheSameEntryWithTheNewValue) {
    EditorSession s;
    s.Start(" LOOP.KEY");
    s.Press({ENTER});
    for (int i = 0; i < 34; ++i) s.Press({DOWN});
    for (int i = 0; i < 4; ++i) s.Press({UP});
    EXPECT_EQ(s.Text(12, 11, 20), Padded("Ctrl F7", 20));
    s.Press({ENTER});
    EXPECT_EQ(s.Text(4, 25, 38), "Select the key you want to substitute:");
    for (int i = 0; i < 15; ++i) s.Press({DOWN});
    EXPECT_EQ(s.Text(16, 28, 25), Padded("Gray Up Arrow", 25));
    s.Press({ENTER});

    auto expectListAt30 = [&] {
        EXPECT_EQ(s.Text(7, 11, 20), Padded("Ctrl F2", 20));
        EXPECT_EQ(s.Text(12, 11, 20), Padded("Ctrl F7", 20));
        EXPECT_EQ(s.RunAttr(12, 11, 20), 0x71);
        EXPECT_EQ(s.RunAttr(11, 11, 20), 0x17);
        EXPECT_EQ(s.Text(12, 31, 29), "\xB3 =>" + Padded("Gray Up Arrow", 25));
        EXPECT_EQ(s.Text(11, 31, 29), "\xB3 =>" + Padded("Ctrl F6", 25));
    };
    expectListAt30();
    s.Press({ENTER});
    s.Press({DOWN, DOWN});
    s.Press({ESC});
    expectListAt30();

    s.Press({F10, ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.File("LOOP.KEY"), KeyFileBytes("", {{0x64, 0x48E0}}));  // Ctrl F7: Gray Up Arrow
}

// Without the enhanced keyboard functions the editor reads with the plain
// ones, and the white cursor keys drive the lists as before.
TEST(MainFlow, WorksOnABiosWithoutTheEnhancedKeyboardFunctions) {
    EditorSession s(*pcsim::Profile::Named("oldbios"));
    s.Start(" PLAIN.KEY");
    s.Press({ENTER, DOWN, ENTER, ENTER, F10, ENTER});  // F2 -> White Home
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.File("PLAIN.KEY"), KeyFileBytes("", {{0x3C, 0x4700}}));
}

}  // namespace
}  // namespace editor_test
