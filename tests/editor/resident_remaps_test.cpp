// The editor beside a resident VORTREL: while it runs, a copy of this build
// delivers the keys the BIOS gives, and the copy's remaps work again once the
// editor has ended, whichever way it ends. A copy of another version is left
// alone.
#include "tests/editor/editor_session.h"

namespace editor_test {
namespace {

constexpr uint16_t F2 = 0x3C00, ALT_F10 = 0x7100, GREY_DOWN_KEY = GREY_DOWN;
constexpr uint16_t kHeaderVersion = 0x06, kHeaderFilterSwitch = 0x10;
const char kRemapsOff[] = "VORTREL's remaps are off while the editor runs.";

// F10 gives F1, Alt F10 gives F10, F2 gives the grey Down arrow.
std::string RemappingKeyFile() { return KeyFileBytes("remaps", {{0x44, F1}, {0x71, F10}, {0x3C, GREY_DOWN_KEY}}); }

// The resident copy's code segment, found through the memory chain.
uint16_t CopyCode(const pcsim::Machine& m) {
    for (const auto& mcb : m.Mcbs()) {
        const uint16_t psp = static_cast<uint16_t>(mcb.segment + 1);
        const uint16_t code = static_cast<uint16_t>(psp + 0x10);
        if (mcb.owner == psp && m.PeekWord(code, 0) == 0x5452 && m.PeekWord(code, 2) == 0x5256) return code;
    }
    return 0;
}

struct Installed {
    uint16_t code = 0;
    uint8_t FilterState(const pcsim::Machine& m) const {
        return m.PeekByte(code, m.PeekWord(code, kHeaderFilterSwitch));
    }
};

Installed Install(EditorSession& s) {
    s.Machine().PutHostFile("VORTREL.EXE", VORTREL_EXE);
    s.Machine().PutFile("REMAPS.KBD", RemappingKeyFile());
    const auto run = s.Machine().Run("C:\\VORTREL.EXE", " REMAPS.KBD");
    EXPECT_EQ(run.exitCode, 0) << run.error;
    Installed copy{CopyCode(s.Machine())};
    EXPECT_NE(copy.code, 0);
    return copy;
}

// What a program reading with 10h gets for each key pressed.
uint16_t ReadAfterPressing(pcsim::Machine& m, uint16_t key) {
    m.PressKey(key);
    pcsim::Regs r;
    r.ax = 0x1000;
    return m.Interrupt(0x16, r).ax;
}

void ExpectRemapsWork(pcsim::Machine& m) {
    EXPECT_EQ(ReadAfterPressing(m, F10), F1);
    EXPECT_EQ(ReadAfterPressing(m, ALT_F10), F10);
    EXPECT_EQ(ReadAfterPressing(m, F2), GREY_DOWN_KEY);
}

TEST(ResidentRemaps, AreOffWhileTheEditorRunsAndBackAfterASave) {
    EditorSession s;
    const Installed copy = Install(s);
    ExpectRemapsWork(s.Machine());
    s.Start(" NEW.KEY");
    s.Press({ENTER});
    ASSERT_EQ(s.Text(3, 8, 34), "Select the key you want to change:");
    EXPECT_EQ(s.Text(20, 15, 47), kRemapsOff);
    EXPECT_EQ(s.RunAttr(20, 15, 47), s.Attr(19, 15));  // in the box's colours
    EXPECT_EQ(s.Text(21, 5, 5), "Enter");              // the help line stays
    // F2 is a function key to the list, not the grey Down arrow: the error
    // beep, and the highlight stays on F1.
    s.Press({F2});
    EXPECT_EQ(s.Beeps(), 1u);
    EXPECT_EQ(s.RunAttr(7, 11, 20), 0x71);
    EXPECT_EQ(s.RunAttr(8, 11, 20), 0x17);
    // The real grey Down arrow moves it; F10 itself saves.
    s.Press({GREY_DOWN_KEY});
    EXPECT_EQ(s.RunAttr(8, 11, 20), 0x71);
    s.Press({F10});
    EXPECT_EQ(s.Text(10, 27, 26), "  Enter Output File Name  ");
    s.Press({ENTER});
    ASSERT_TRUE(s.Exited()) << s.Last().error;
    EXPECT_EQ(s.Last().exitCode, 0);
    EXPECT_EQ(s.File("NEW.KEY"), KeyFileBytes());
    EXPECT_EQ(copy.FilterState(s.Machine()), 0x01);
    ExpectRemapsWork(s.Machine());
}

// Every way out of the editor passes the start-up's exit path, which
// switches the copy's filter on again.
TEST(ResidentRemaps, ComeBackOnEveryEnd) {
    struct End {
        const char* what;
        const char* tail;
        std::vector<uint16_t> keys;  // then the text typed, then Enter and the last keys
        const char* typed;
        std::vector<uint16_t> last;
        int exitCode;
    };
    const End ends[] = {
        {"Esc at the name prompt", "", {ESC}, "", {}, 0},
        {"Esc in the list", " K.KEY", {ENTER, ESC}, "", {}, 0},
        {"an invalid name from the command line", " NUL", {}, "", {}, 1},
        {"an invalid name typed", "", {}, "a+b.kbd", {ENTER}, 1},
        {"Esc after a failed save", " K.KEY", {ENTER, F10, DEL, DEL, DEL, DEL, DEL}, "a+b.kbd", {ENTER, ESC}, 1},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.what);
        EditorSession s;
        const Installed copy = Install(s);
        s.Start(end.tail);
        EXPECT_EQ(copy.FilterState(s.Machine()), s.Exited() ? 0x01 : 0x00);
        s.Press(end.keys);
        s.Type(end.typed);
        s.Press(end.last);
        ASSERT_TRUE(s.Exited()) << s.Last().error;
        EXPECT_EQ(s.Last().exitCode, end.exitCode);
        EXPECT_EQ(copy.FilterState(s.Machine()), 0x01);
        ExpectRemapsWork(s.Machine());
    }
}

// A copy of another version, or one whose header names no filter switch (an
// older build), keeps remapping: F10 gives F1 to the editor, which does
// nothing with it, Alt F10 gives F10 and saves, and the note is not shown.
TEST(ResidentRemaps, ACopyOfAnotherVersionOrWithoutASwitchIsLeftAlone) {
    struct Other {
        const char* what;
        uint16_t at, value;
    };
    for (const Other& other :
         {Other{"version 0063h", kHeaderVersion, 0x0063}, Other{"no switch", kHeaderFilterSwitch, 0}}) {
        SCOPED_TRACE(other.what);
        EditorSession s;
        const Installed copy = Install(s);
        const uint8_t state = copy.FilterState(s.Machine());
        const uint16_t kept = s.Machine().PeekWord(copy.code, other.at);
        s.Machine().PokeWord(copy.code, other.at, other.value);
        s.Start(" K.KEY");
        s.Press({ENTER});
        EXPECT_EQ(s.Text(20, 15, 47), std::string(47, ' '));
        s.Press({F10});
        EXPECT_EQ(s.Text(3, 8, 34), "Select the key you want to change:");
        s.Press({ALT_F10});
        EXPECT_EQ(s.Text(10, 27, 26), "  Enter Output File Name  ");
        s.Press({ENTER});
        ASSERT_TRUE(s.Exited());
        s.Machine().PokeWord(copy.code, other.at, kept);
        EXPECT_EQ(copy.FilterState(s.Machine()), state);
        ExpectRemapsWork(s.Machine());
    }
}

}  // namespace
}  // namespace editor_test
