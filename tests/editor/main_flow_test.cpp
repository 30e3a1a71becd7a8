// The editor's main flow: where the file name comes from, the prompts, the
// existence test, the invalid-name report, the edit loop and the two ends.
#include <filesystem>

#include "tests/editor/editor_session.h"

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

struct TypedRefusal {
    std::string typed;
    uint16_t endingKey;
    std::string resultLine;
    friend void PrintTo(const TypedRefusal& t, std::ostream* os) { *os << '"' << t.typed << '"'; }
};

class RefusedTypedName : public ::testing::TestWithParam<TypedRefusal> {};

// The report stands at the prompt's field; the key that ended the prompt is
// shown in lower-case hexadecimal, the name as typed.
TEST_P(RefusedTypedName, GivesTheInvalidNameReportAtTheField) {
    const TypedRefusal& t = GetParam();
    EditorSession s;
    s.Start();
    s.Type(t.typed);
    s.Press({t.endingKey});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(s.Line(11), "    The file name you entered is invalid." + std::string(80 - 41, ' '));
    EXPECT_EQ(s.Text(12, 0, t.resultLine.size() + 1), t.resultLine + " ");
    const std::string nameLine = "Filename = " + t.typed + " ";
    EXPECT_EQ(s.Text(13, 0, nameLine.size()), nameLine);
    EXPECT_EQ(s.RunAttr(11, 0, 80), 0x07);
    for (int r : {0, 10, 14, 24}) EXPECT_EQ(s.Line(r), std::string(80, ' ')) << "row " << r;
    const auto cursor = s.Machine().GetCursor();
    EXPECT_EQ(cursor.row, 14);
    EXPECT_EQ(cursor.column, 0);
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(s.Beeps(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedTypedName,
                         ::testing::Values(TypedRefusal{"", ENTER, "Result = 1c0d"},
                                           TypedRefusal{"NODIR\\A.KEY", DOWN, "Result = 5000"}));

struct RefusedName {
    std::string tail;
    std::string shown;
    friend void PrintTo(const RefusedName& n, std::ostream* os) { *os << n.tail.substr(0, 20); }
};

class RefusedCommandLineName : public ::testing::TestWithParam<RefusedName> {};

TEST_P(RefusedCommandLineName, IsReportedBelowTheTitleRowsWithResultZero) {
    EditorSession s;
    std::filesystem::create_directory(s.Machine().DriveDirectory() / "SUB");
    s.Start(GetParam().tail);
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 1);
    EXPECT_EQ(s.Text(20, 0, 38), "The file name you entered is invalid. ");
    EXPECT_EQ(s.Text(21, 0, 11), "Result = 0 ");
    const std::string expected = "Filename = " + GetParam().shown;
    EXPECT_EQ(s.Text(22, 0, expected.size()), expected);
    EXPECT_EQ(s.Beeps(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedCommandLineName,
                         ::testing::Values(RefusedName{" NODIR\\A.KEY", "NODIR\\A.KEY"},   // missing directory
                                           RefusedName{" SUB", "SUB"},                    // a directory's name
                                           // 80 characters do not fit the 79 of the name buffer
                                           RefusedName{" " + std::string(80, 'K'), std::string(69, 'K')}));

TEST(MainFlow, EscAtTheDescriptionPromptGoesOnWithWhatWasTyped) {
    EditorSession s;
    s.Start(" DESC.KEY");
    s.Type("half typed");
    s.Press({ESC});
    EXPECT_EQ(s.Text(3, 8, 34), kFunctionListHeading);
    s.Press({F10, ENTER});
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("DESC.KEY"), IdentityKeyFile("half typed"));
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
    std::string expected = IdentityKeyFile();
    SetWord(expected, Slot(0x64), 0x48E0);   // Ctrl F7: Gray Up Arrow
    EXPECT_EQ(s.File("LOOP.KEY"), expected);
}

// Without the enhanced keyboard functions the editor reads with the plain
// ones, and the white cursor keys drive the lists as before.
TEST(MainFlow, WorksOnABiosWithoutTheEnhancedKeyboardFunctions) {
    EditorSession s(*pcsim::Profile::Named("oldbios"));
    s.Start(" PLAIN.KEY");
    s.Press({ENTER, DOWN, ENTER, ENTER, F10, ENTER});   // F2 -> White Home
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    std::string expected = IdentityKeyFile();
    SetWord(expected, Slot(0x3C), 0x4700);
    EXPECT_EQ(s.File("PLAIN.KEY"), expected);
}

}  // namespace
}  // namespace editor_test
