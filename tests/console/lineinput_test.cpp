// The line input field on the screen of a pcsim machine, fed by a scripted key
// source that also records what the field showed it at each key.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/lineinput.h"
#include "tests/console/screen_machine.h"

namespace {

// Each test runs EditLine to completion against a scripted key source instead of a keyboard. Edit
// loads the script and a guarded buffer, then calls EditLine, which calls Scripted for every key;
// Scripted notes the index and cursor it finds before it answers. The tests then check the
// returned text, index and key, or the recorded trail. Script, insertMode, column and row are
// globals, so SetUp must reset them before each test, while several edits within one test share
// the insert mode and field position.
constexpr uint16_t ENTER = KEY_ENTER, ESC = KEY_ESC, UP = KEY_UP, F10 = KEY_F10, CTRL_ENTER = KEY_CTRL_ENTER;
// A key word carries its character in the low byte. These two share the high byte 22h and differ
// only there: 07h can be typed, 00h cannot.
constexpr uint16_t CTRL_G = 0x2207, ALT_G = 0x2200;
constexpr uint16_t RIGHT = KEY_RIGHT, LEFT = KEY_LEFT, BS = KEY_BACKSPACE, DEL = KEY_DEL, INS = KEY_INS;
constexpr uint16_t HOME = KEY_HOME, END = KEY_END, TAB = KEY_TAB, BACKTAB = KEY_SHIFT_TAB;
// The separate keys have E0h in the low byte, where their keypad twins have 00h, and the same high
// byte: 4BE0h against 4B00h for Left.
constexpr uint16_t GREY_LEFT = 0x4BE0, GREY_RIGHT = 0x4DE0, GREY_DEL = 0x53E0, GREY_INS = 0x52E0;
constexpr uint16_t GREY_HOME = 0x47E0, GREY_END = 0x4FE0, GREY_UP = 0x48E0;

// The cast to uint8_t keeps a character from 80h up from sign-extending over the high byte. All
// characters get the same filler there, so 'X' becomes 1058h.
uint16_t Ch(char c) { return static_cast<uint16_t>(0x1000 | static_cast<uint8_t>(c)); }

// The key source: hands out the script (Esc when it runs out) and records the
// index it was given and the cursor it found. A step may move the index first.
struct Step {
    uint16_t key;
    // Negative means leave the index alone. The type is wider than the index so that every 16-bit
    // value, 0xFFF0 included, can still be requested.
    int32_t setIndex = -1;
};
// This has to be global because the key source receives only the index pointer and no context of
// its own.
struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    // Gets one entry per key request, including the request that finds the script used up, so it
    // can be longer than steps.
    std::vector<uint16_t> indices;
    std::vector<pcsim::Machine::Cursor> cursors;
    pcsim::Machine* machine = nullptr;
} script;

// Recording comes first, so entry n shows what EditLine made of the keys before it, untouched by
// any move this step makes. Answering Esc after the last step ends the edit instead of letting it
// wait for keys that never come.
uint16_t Scripted(uint16_t* index) {
    script.indices.push_back(*index);
    script.cursors.push_back(script.machine->GetCursor());
    if (script.next >= script.steps.size()) return ESC;
    const Step& step = script.steps[script.next++];
    if (step.setIndex >= 0) *index = static_cast<uint16_t>(step.setIndex);
    return step.key;
}

struct Result {
    std::string buffer;  // up to the NUL
    uint16_t index;
    uint16_t key;
    // True when all the bytes behind the buffer kept their fill value.
    bool guardIntact;
};

class LineInput : public ::testing::Test {
protected:
    void SetUp() override {
        insertMode = 0;
        // This also clears the machine pointer, so the pointer must be set after it; Scripted
        // dereferences it at every key.
        script = Script{};
        script.machine = &screen.machine;
        // Place 0 of the field is at screen column 4, so index 1 puts the cursor in column 5. Edit
        // never sets the position itself.
        column = 4;
        row = 6;
    }

    // Edits `text` (padded with NULs to width + 1) in a buffer followed by
    // guard bytes that must stay untouched; the script records this edit only.
    Result Edit(const std::string& text, uint16_t width, uint16_t start, std::vector<Step> steps) {
        script.steps = std::move(steps);
        script.next = 0;
        script.indices.clear();
        script.cursors.clear();
        // For width 5 this makes 14 bytes: five places, one for the NUL, and eight guards.
        std::vector<char> storage(width + 1 + 8, '\x5A');
        std::memset(storage.data(), 0, width + 1);
        // The length comes from the string object, so a NUL inside the text is copied along with
        // what follows it. The limit keeps long text off the guard bytes.
        std::memcpy(storage.data(), text.data(), std::min<size_t>(text.size(), width + 1));
        uint16_t index = start;
        uint16_t key = EditLine(storage.data(), width, &index, &Scripted);
        bool guard = true;
        for (size_t i = width + 1; i < storage.size(); ++i) guard = guard && storage[i] == '\x5A';
        return Result{std::string(storage.data()), index, key, guard};
    }

    // Built with the fixture, before SetUp takes the address of its machine.
    ScreenMachine screen;
};

// Steps made here leave setIndex at -1, so the index moves only as EditLine moves it.
std::vector<Step> Keys(std::initializer_list<uint16_t> keys) {
    std::vector<Step> steps;
    for (uint16_t k : keys) steps.push_back(Step{k});
    return steps;
}

struct Case {
    const char* name;
    // A std::string, not a pointer, so that a case can place a NUL in the middle of the buffer.
    std::string text;
    uint16_t width;
    uint16_t start;
    std::vector<Step> steps;
    const char* buffer;
    uint16_t index;
    uint16_t key;
    uint16_t insert;  // insertMode at the start
};

// The sliding case shows the order of work. In "  abc" with width 5, x overwrites place 4 and the
// text moves left to " abx"; y then lands on place 4 and moves it again, giving "abxy" with the
// index still 4. In the Ins case, x is inserted to give "axbc", then y overwrites b to give
// "axyc".
TEST_F(LineInput, KeyActions) {
    const Case cases[] = {
        {"Enter at once", "abc", 10, 0, Keys({ENTER}), "abc", 0, ENTER, 0},
        {"empty buffer and Esc", "", 10, 0, Keys({ESC}), "", 0, ESC, 0},
        {"typing overwrites", "abcde", 10, 1, Keys({Ch('X'), Ch('Y'), ENTER}), "aXYde", 3, ENTER, 0},
        {"overwrite at the last place stays there", "abcde", 5, 4, Keys({Ch('x'), Ch('y'), Ch('z'), ENTER}), "abcdz", 4,
         ENTER, 0},
        {"the last place slides the text left while place 0 is blank", "  abc", 5, 4, Keys({Ch('x'), Ch('y'), ENTER}),
         "abxy", 4, ENTER, 0},
        {"insert in a full field loses the last character", "abcde", 5, 0, Keys({Ch('x'), ENTER}), "xabcd", 1, ENTER,
         1},
        {"Ins toggles to insert", "abc", 10, 1, Keys({INS, Ch('x'), INS, Ch('y'), ENTER}), "axyc", 3, ENTER, 0},
        {"the index returned is at most the text end", "ab", 10, 5, Keys({ENTER}), "ab", 2, ENTER, 0},
        {"Backspace deletes behind", "abcd", 10, 2, Keys({BS, ENTER}), "acd", 1, ENTER, 0},
        {"Backspace at place 0 changes nothing", "abcd", 10, 0, Keys({BS, ENTER}), "abcd", 0, ENTER, 0},
        {"Del on the last place blanks it", "abcde", 5, 4, Keys({DEL, ENTER}), "abcd", 4, ENTER, 0},
        {"Del pulls the rest left", "abcde", 8, 1, Keys({DEL, DEL, ENTER}), "ade", 1, ENTER, 0},
        {"Right at the last place slides when place 0 is blank", " abcd", 5, 4, Keys({RIGHT, ENTER}), "abcd", 4, ENTER,
         0},
        {"Right at the last place stays otherwise", "abcde", 5, 4, Keys({RIGHT, ENTER}), "abcde", 4, ENTER, 0},
        {"Left at place 0 slides right when the last place is blank", "abc", 5, 0, Keys({LEFT, ENTER}), " abc", 0,
         ENTER, 0},
        {"Left at place 0 stays when the field is full", "abcde", 5, 0, Keys({LEFT, ENTER}), "abcde", 0, ENTER, 0},
        {"leading blanks stay", "   ab   ", 10, 0, Keys({ENTER}), "   ab", 0, ENTER, 0},
        {"a full field keeps all its characters", "abcde", 5, 2, Keys({ENTER}), "abcde", 2, ENTER, 0},
        {"Up ends the input", "abc", 10, 0, Keys({UP}), "abc", 0, UP, 0},
        {"F10 ends the input", "abc", 10, 0, Keys({F10}), "abc", 0, F10, 0},
        {"Ctrl+Enter ends the input", "abc", 10, 0, Keys({CTRL_ENTER}), "abc", 0, CTRL_ENTER, 0},
        {"a key with bit 15 ends the input", "abc", 10, 0, Keys({0x8561}), "abc", 0, 0x8561, 0},
        {"Ctrl+G types 07h", "", 10, 0, Keys({CTRL_G, ENTER}), "\x07", 1, ENTER, 0},
        // Character 0 would end the text inside the field: Alt+G neither
        // types nor ends, in either mode.
        {"Alt+G is not typed", "ab", 10, 1, Keys({ALT_G, Ch('x'), ENTER}), "ax", 2, ENTER, 0},
        {"Alt+G is not inserted", "ab", 10, 1, Keys({ALT_G, Ch('x'), ENTER}), "axb", 2, ENTER, 1},
        {"NUL in the buffer and behind it become blanks", std::string("ab\0zz", 5), 5, 4, Keys({Ch('q'), ENTER}),
         "ab  q", 4, ENTER, 0},
        {"grey Left and Del act as on the keypad", "abcd", 10, 2, Keys({GREY_LEFT, GREY_DEL, ENTER}), "acd", 1, ENTER,
         0},
        {"grey Right, Home and End act as on the keypad", "  abcd", 10, 0,
         Keys({GREY_END, GREY_HOME, GREY_RIGHT, Ch('X'), ENTER}), "  aXcd", 4, ENTER, 0},
        {"grey Ins toggles insert", "abc", 10, 0, Keys({GREY_INS, Ch('x'), ENTER}), "xabc", 1, ENTER, 0},
        {"grey Up ends the input as Up", "abc", 10, 0, Keys({GREY_UP}), "abc", 0, UP, 0},
        {"keypad / types /", "sub", 10, 3, Keys({0xE02F, Ch('x'), 0xE00D}), "sub/x", 5, ENTER, 0},
        {"Ctrl+grey Home ends the input as Ctrl+Home", "ab", 10, 1, Keys({0x77E0}), "ab", 1, 0x7700, 0},
        {"character E0h without a grey scan code is typed", "", 10, 0, Keys({0x00E0, ENTER}), "\xE0", 1, ENTER, 0},
    };
    for (const Case& c : cases) {
        // Set for every case, because Edit leaves the mode alone and a case that presses Ins would
        // otherwise change the next one.
        insertMode = c.insert;
        Result r = Edit(c.text, c.width, c.start, c.steps);
        EXPECT_EQ(r.buffer, c.buffer) << c.name;
        EXPECT_EQ(r.index, c.index) << c.name;
        EXPECT_EQ(r.key, c.key) << c.name;
        EXPECT_TRUE(r.guardIntact) << c.name;
    }
}

// Each separate key of the extended keyboard functions does in the field
// exactly what its twin does, after text typed and before text typed behind
// it: the same text, cursor and ending key, and never character E0h.
TEST_F(LineInput, SeparateKeysActAsTheirTwins) {
    // Most pairs differ in the low byte, E0h against 00h. In the last three E0h is the high byte
    // and the low byte holds a real character.
    const std::pair<uint16_t, uint16_t> twins[] = {
        {0x47E0, 0x4700},
        {0x48E0, 0x4800},
        {0x49E0, 0x4900},
        {0x4BE0, 0x4B00},
        {0x4DE0, 0x4D00},
        {0x4FE0, 0x4F00},
        {0x50E0, 0x5000},
        {0x51E0, 0x5100},
        {0x52E0, 0x5200},
        {0x53E0, 0x5300},
        // With Ctrl: Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del.
        {0x77E0, 0x7700},
        {0x8DE0, 0x8D00},
        {0x84E0, 0x8400},
        {0x73E0, 0x7300},
        {0x74E0, 0x7400},
        {0x75E0, 0x7500},
        {0x91E0, 0x9100},
        {0x76E0, 0x7600},
        {0x92E0, 0x9200},
        {0x93E0, 0x9300},
        // Keypad Enter, Ctrl+keypad Enter, keypad "/".
        {0xE00D, ENTER},
        {0xE00A, CTRL_ENTER},
        {0xE02F, 0x352F},
    };
    for (const auto& [separate, twin] : twins) {
        // x turns "abcd" into "abxd" with the index at 3, and y then shows where the key left the
        // cursor: after Left it gives "abyd". If the key ends the input, y and Enter are never
        // read.
        const auto run = [&](uint16_t key) {
            // Without this the run with Ins would leave insert mode on for its partner, and the
            // two results would differ for that reason alone.
            insertMode = 0;
            return Edit("abcd", 10, 2, Keys({Ch('x'), key, Ch('y'), ENTER}));
        };
        // The twin's result is the yardstick, so this test proves equality only; KeyActions states
        // the actual results for some of these keys.
        const Result expected = run(twin);
        const Result got = run(separate);
        EXPECT_EQ(got.buffer, expected.buffer) << std::hex << separate;
        EXPECT_EQ(got.index, expected.index) << std::hex << separate;
        EXPECT_EQ(got.key, expected.key) << std::hex << separate;
        EXPECT_EQ(got.buffer.find('\xE0'), std::string::npos) << std::hex << separate;
        // Checks the mode left by the separate key's run, the later of the two: one press of Ins
        // turns it on, and other keys leave it off.
        EXPECT_EQ(insertMode, twin == INS ? 1 : 0) << std::hex << separate;
    }
}

TEST_F(LineInput, TabStopsForwardAndBack) {
    // Text at places 3 to 7 of a 20-place field.
    Edit("   hello", 20, 0, Keys({TAB, TAB, TAB, BACKTAB, BACKTAB, BACKTAB, ENTER}));
    // Each entry is the index before its key, so the closing Enter is there to reveal where the
    // last back tab went. The stops are 0, the first character at 3, the place behind the text at
    // 8 and the last place at 19.
    EXPECT_EQ(script.indices, (std::vector<uint16_t>{0, 3, 8, 19, 8, 3, 0}));
}

TEST_F(LineInput, HomeAndEndStops) {
    Edit("   hello", 20, 5, Keys({HOME, HOME, END, END, HOME, ENTER}));
    // Home goes to the first character and, when already there, to place 0. End goes behind the
    // text first and then to the last place. From 19, Home returns to 3, not to 0.
    EXPECT_EQ(script.indices, (std::vector<uint16_t>{5, 3, 0, 8, 19, 3}));
}

TEST_F(LineInput, StartIndexOutsideTheFieldMeansStartOrEndOfText) {
    Edit("   abc", 10, 0xFFFF, Keys({ENTER}));
    // EditLine corrects the index before it asks for the first key, so the first record already
    // shows the result. Both edits give 3 for different reasons: three leading blanks here, three
    // characters of text below.
    EXPECT_EQ(script.indices.front(), 3) << "negative: the first non-blank";
    Edit("abc", 70, 500, Keys({ENTER}));
    EXPECT_EQ(script.indices.front(), 3) << "large: behind the text";
}

TEST_F(LineInput, AKeySourceThatMovesTheIndexOutsideStaysInTheBuffer) {
    // 200 and 6 are taken as the end of the text, 0xFFF0 (negative) as its
    // start: x goes to place 5 (the text slides left), y to place 1, z to 5.
    Result r = Edit("  abc", 6, 0, {Step{Ch('x'), 200}, Step{Ch('y'), 0xFFF0}, Step{Ch('z'), 6}, Step{ENTER}});
    // In a field of 6, x at place 5 gives "  abcx", which slides to " abcx". The negative index
    // means place 1, so y replaces a; z at place 5 then gives " ybcxz", which slides to "ybcxz".
    EXPECT_EQ(r.buffer, "ybcxz");
    EXPECT_TRUE(r.guardIntact);
    // The out-of-range values do not appear, since each is set after its record is made and
    // corrected before the next one.
    EXPECT_EQ(script.indices, (std::vector<uint16_t>{0, 5, 2, 5}));
}

TEST_F(LineInput, InsertModeLastsIntoTheNextField) {
    Edit("abc", 10, 0, Keys({INS, ESC}));
    EXPECT_NE(insertMode, 0);
    // Overwriting would give "xbc"; only a mode kept from the edit above gives "xabc".
    Result r = Edit("abc", 10, 0, Keys({Ch('x'), ENTER}));
    EXPECT_EQ(r.buffer, "xabc");
}

TEST_F(LineInput, DrawsTheFieldAndPlacesTheCursorWithTheModesShape) {
    // Must be set before the edit, since the field is drawn in the current attribute.
    attribute = 0x70;
    Edit("abc", 10, 1, Keys({Ch('X'), INS, ESC}));
    EXPECT_EQ(screen.machine.ScreenLine(6).substr(4, 10), "aXc       ");
    EXPECT_EQ(screen.machine.AttributeAt(6, 4), 0x70);
    // An assertion that stops the test, because the lines below index the records. The three are
    // taken at the requests for X, Ins and Esc, so the last one shows the shape after Ins took
    // effect.
    ASSERT_EQ(script.cursors.size(), 3u);
    EXPECT_EQ(script.cursors[0].row, 6);
    EXPECT_EQ(script.cursors[0].column, 5);
    EXPECT_EQ(script.cursors[0].shape, normalCursorShape);
    EXPECT_EQ(script.cursors[1].column, 6);
    EXPECT_EQ(script.cursors[2].shape, insertCursorShape);
    // A second edit in the same test relies on this, as it would otherwise start wherever the
    // first one stopped.
    EXPECT_EQ(column, 4) << "column is back at the field";
    EXPECT_EQ(row, 6);
}

}  // namespace
