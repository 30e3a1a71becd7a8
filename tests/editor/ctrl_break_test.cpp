// Ctrl-Break in the editor: in every state it is a key without an action (the
// error beep), DOS neither echoes ^C over the screen nor ends the editor
// through INT 23h, and what was typed is saved as without it.
#include "tests/editor/editor_session.h"

namespace editor_test {
namespace {

// One step of a session: text to type, or a single key.
struct Step {
    const char* text;
    uint16_t key;
};

struct BreakCase {
    const char* state;
    const char* tail;
    std::vector<Step> steps;
    size_t breakBefore;  // the Ctrl-Break comes before this step
    friend void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.state; }
};

const Step kEnter{nullptr, ENTER}, kF10{nullptr, F10}, kEsc{nullptr, ESC};
const Step kTypeA{"a", 0}, kTypeB{"b", 0};

// With BREAK ON, as FreeDOS boots, DOS looks for a break in every call, the
// file calls of the save included.
class CtrlBreakInState : public ::testing::TestWithParam<std::tuple<BreakCase, bool>> {};

TEST_P(CtrlBreakInState, BeepsKeepsTheEditsAndTheSaveWorks) {
    const auto& [c, breakOn] = GetParam();
    EditorSession s;
    pcsim::Regs setBreak;
    setBreak.ax = 0x3301;
    setBreak.dx = breakOn ? 1 : 0;
    s.Machine().Interrupt(0x21, setBreak);
    s.Start(c.tail);
    for (size_t i = 0; i <= c.steps.size(); ++i) {
        if (i == c.breakBefore) {
            const size_t beeps = s.Beeps();
            const auto before = s.Machine().ScreenText();
            s.PressCtrlBreak();
            ASSERT_TRUE(s.Waiting()) << "the editor ended on Ctrl-Break: exit code " << s.Last().exitCode;
            EXPECT_EQ(s.Beeps(), beeps + 1);
            EXPECT_EQ(s.Machine().ScreenText(), before) << "the screen changed on Ctrl-Break";
        }
        if (i == c.steps.size()) break;
        if (c.steps[i].text) s.Type(c.steps[i].text);
        else s.Press({c.steps[i].key});
    }
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("CB.KBD"), KeyFileBytes("ab"));
    EXPECT_EQ(s.Machine().TakeOutput().find("^C"), std::string::npos);
}

// The name on the command line: the description prompt, the key list, the
// substitute list of F1 (left with Esc), the output prompt with its name.
const std::vector<Step> kNamed{kTypeA, kTypeB, kEnter, kEnter, kEsc, kF10, kEnter};
// The name asked for first.
const std::vector<Step> kAsked{{"CB.KBD", 0}, kEnter, kTypeA, kTypeB, kEnter, kF10, kEnter};

INSTANTIATE_TEST_SUITE_P(States, CtrlBreakInState,
                         ::testing::Combine(::testing::Values(BreakCase{"NamePrompt", "", kAsked, 0},
                                                              BreakCase{"DescriptionPrompt", " CB.KBD", kNamed, 1},
                                                              BreakCase{"KeyList", " CB.KBD", kNamed, 3},
                                                              BreakCase{"SubstituteList", " CB.KBD", kNamed, 4},
                                                              BreakCase{"OutputPrompt", " CB.KBD", kNamed, 6}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).state) +
                                    (std::get<1>(info.param) ? "BreakOn" : "BreakOff");
                         });

}  // namespace
}  // namespace editor_test
