// VORTREL.EXE in pcsim: what programs that read the keyboard receive once it
// is resident, what the user sees and gets back from each start, and what
// stays in memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <tuple>

#include "keymodel/keycode.h"
#include "platform/bios_data.h"
#include "remapper/remapper.h"
#include "tests/remapper/vortrel_fixture.h"
#include "tests/support/name_rule_cases.h"

namespace vortrel::test {
namespace {

constexpr uint16_t F1 = KEY_F1, F2 = ExtendedKey(SCAN_F1 + 1), F3 = ExtendedKey(SCAN_F1 + 2),
                   SHIFT_F1 = ExtendedKey(SCAN_SHIFT_F1), ALT_F12 = ExtendedKey(SCAN_F11 + 7);

// The BIOS buffer slot behind `at`, around the ring.
uint16_t NextSlot(const pcsim::Machine& m, uint16_t at) {
    at = static_cast<uint16_t>(at + 2);
    return at >= m.PeekWord(BDA_SEGMENT, BDA_BUFFER_END) ? m.PeekWord(BDA_SEGMENT, BDA_BUFFER_START) : at;
}

// --- One key press, from the keyboard to the program ----------------------

TEST(Substitution, ReadGetsTheTableValueInTheSameRequest) {
    for (uint8_t read : {0x00, 0x10}) {
        SCOPED_TRACE(read);
        Vortrel v;
        ResidentCopy copy = v.Install({{0, 0x2C1A}});
        v.m.PressKey(F1);
        // The callback waits and is resumed inside this very read: every
        // register but AX comes back as it went in.
        pcsim::Regs in{
            static_cast<uint16_t>(read << 8), 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x0070, 0x0080};
        pcsim::Regs out = v.m.Interrupt(0x16, in);
        EXPECT_EQ(out.ax, 0x2C1A);
        EXPECT_EQ(std::vector<uint16_t>({out.bx, out.cx, out.dx, out.si, out.di, out.bp, out.ds, out.es}),
                  std::vector<uint16_t>({in.bx, in.cx, in.dx, in.si, in.di, in.bp, in.ds, in.es}));
        EXPECT_TRUE(v.BufferEmpty());
        // The callback has finished before the read returned: nothing waits,
        // the copy is idle and its stack is whole again.
        EXPECT_EQ(v.DataWord(copy, "WaitingStack"), 0);
        EXPECT_EQ(v.DataWord(copy, "CurrentTask"), 0);
        EXPECT_EQ(v.Busy(copy), 0);
        EXPECT_EQ(v.DataWord(copy, "StackTop"), Map()["PrivateStack"] + PRIVATE_STACK_BYTES);
    }
}

// While the replacement is offered, F1 waits in the BIOS buffer as typed, so
// programs that look at the BIOS data area see a key waiting.
TEST(Substitution, PeeksSeeTheReplacementAtOnceUntilRead) {
    for (uint8_t peek : {0x01, 0x11}) {
        SCOPED_TRACE(peek);
        Vortrel v;
        v.Install({{0, F2}});
        v.m.PressKey(F1);
        EXPECT_EQ(v.Peek(peek), F2);
        EXPECT_EQ(v.Peek(peek), F2);
        const uint16_t head = v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD);
        EXPECT_EQ(v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL), NextSlot(v.m, head));
        EXPECT_EQ(v.m.PeekWord(BDA_SEGMENT, head), F1);
        EXPECT_EQ(v.Read(static_cast<uint8_t>(peek - 1)), F2);
        EXPECT_TRUE(v.BufferEmpty());
        EXPECT_EQ(v.Peek(peek), std::nullopt);
    }
}

// A buffer emptied directly (head := tail or tail := head) after a peek takes
// the replacement with F1: later peeks see nothing, the next key typed is the
// next one read.
TEST(Substitution, AClearedBufferTakesTheReplacementWithTheKey) {
    for (bool headToTail : {true, false}) {
        SCOPED_TRACE(headToTail);
        Vortrel v;
        v.Install({{0, F2}});
        v.m.PressKey(F1);
        EXPECT_EQ(v.Peek(), F2);
        if (headToTail) v.m.PokeWord(BDA_SEGMENT, BDA_BUFFER_HEAD, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL));
        else v.m.PokeWord(BDA_SEGMENT, BDA_BUFFER_TAIL, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD));
        v.m.AdvanceTicks(9);
        EXPECT_EQ(v.Peek(), std::nullopt);
        EXPECT_EQ(v.Peek(0x11), std::nullopt);
        v.m.PressKey(0x1E61);  // the next key typed is the next one read
        EXPECT_EQ(v.Peek(), 0x1E61);
        EXPECT_EQ(v.Read(), 0x1E61);
        v.m.PressKey(F1);  // and F1 is remapped again
        EXPECT_EQ(v.Read(0x10), F2);
    }
}

TEST(Substitution, ReplacementsDoNotChain) {
    Vortrel v;
    v.Install({{0, F2}, {1, F3}});
    v.m.PressKey(F1);
    v.m.PressKey(F2);
    EXPECT_EQ(v.Read(), F2);
    EXPECT_EQ(v.Read(), F3);
}

TEST(Substitution, WhatEachKeyDelivers) {
    struct Case {
        uint16_t pressed;
        uint8_t read;
        uint16_t delivered;
    };
    const Case cases[] = {
        {0x1E61, 0x00, 0x1E61},    // a letter passes untouched
        {0x1E00, 0x00, 0x1E00},    // Alt A
        {0x00E0, 0x10, 0x00E0},    // character E0h with scan code 0
        {SHIFT_F1, 0x00, 0x1E61},  // slot 25
        {ALT_F12, 0x10, 0x4400},   // slot 81, the last
        {0x47E0, 0x10, 0x4700},    // grey Home: identity slot 12, without E0h
        {0x73E0, 0x10, 0x7300},    // grey Ctrl Left: identity slot 56
        {0x3E00, 0x00, 0x0000},    // F4: a slot holding 0 delivers 0
        {0x3F00, 0x10, 0xFFFF},    // F5: a reserved value is delivered as a key
        {0x4000, 0x10, 0xFFFD},    // F6: likewise, not obeyed as a shift command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        Vortrel v;
        v.Install({{25, 0x1E61}, {81, 0x4400}, {3, 0x0000}, {4, 0xFFFF}, {5, 0xFFFD}});
        v.m.SetShiftFlags(0);
        v.m.PressKey(c.pressed);
        EXPECT_EQ(v.Read(c.read), c.delivered);
        EXPECT_TRUE(v.BufferEmpty());
        EXPECT_EQ(v.m.PeekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS), 0);  // no shift flag touched
    }
}

TEST(Substitution, SlotsAShortFileLeavesOutDeliverTheirOwnKey) {
    Vortrel v;
    // 100 bytes: the description and slots 0 to 25 (F1 to F10, the keypad,
    // Shift F1).
    v.m.PutFile("SHORT.KBD", KeyFile({{0, F3}, {25, 0x1E61}, {35, 0x1E61}}, 100));
    ASSERT_EQ(v.Start(" short.kbd").exitCode, 0);
    ASSERT_EQ(CountCopies(v.m), 1);
    for (auto [pressed, delivered] :
         {std::pair<uint16_t, uint16_t>{F1, F3}, {SHIFT_F1, 0x1E61}, {0x5E00, 0x5E00}, {ALT_F12, ALT_F12}}) {
        SCOPED_TRACE(pressed);
        v.m.PressKey(pressed);
        EXPECT_EQ(v.Read(0x10), delivered);
    }
}

TEST(Substitution, APassedKeyIsNotOfferedAgainUntilRead) {
    Vortrel v;
    ResidentCopy copy = v.Install({});
    v.m.PressKey(0x1E61);
    EXPECT_EQ(v.Peek(), 0x1E61);
    EXPECT_EQ(v.CodeByte(copy, "PassThrough"), 1);
    const uint64_t before = v.m.Instructions();
    EXPECT_EQ(v.Peek(), 0x1E61);
    const uint64_t secondPeek = v.m.Instructions() - before;
    EXPECT_LT(secondPeek, 80u);  // handed on at once: no callback run
    EXPECT_EQ(v.Read(), 0x1E61);
    EXPECT_EQ(v.CodeByte(copy, "PassThrough"), 0);
}

// The clear probe: a program peeks, sees a letter, empties the buffer itself
// (tail := head, as games and the BIOS's Ctrl-Break do) and reads the next
// key. The pass-through was the letter's; F1 typed next is remapped.
TEST(Substitution, APassedKeyThatIsGoneLeavesTheNextKeyToTheTable) {
    for (const bool tailToHead : {true, false}) {
        SCOPED_TRACE(tailToHead ? "tail := head" : "head := tail");
        Vortrel v;
        ResidentCopy copy = v.Install({{0, F2}});
        v.m.PressKey(0x1E61);
        EXPECT_EQ(v.Peek(), 0x1E61);
        EXPECT_EQ(v.CodeByte(copy, "PassThrough"), 1);
        if (tailToHead) v.m.PokeWord(BDA_SEGMENT, BDA_BUFFER_TAIL, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD));
        else v.m.PokeWord(BDA_SEGMENT, BDA_BUFFER_HEAD, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL));
        EXPECT_EQ(v.Peek(), std::nullopt);
        v.m.PressKey(F1);
        EXPECT_EQ(v.Peek(), F2);
        EXPECT_EQ(v.Read(), F2);
        EXPECT_EQ(v.CodeByte(copy, "PassThrough"), 0);
        // A letter stored over the passed one in the same slot is offered too.
        v.m.PressKey(0x1E61);
        EXPECT_EQ(v.Peek(), 0x1E61);
        v.m.PokeWord(BDA_SEGMENT, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD), F1);  // replaced in place
        EXPECT_EQ(v.Read(), F2);
    }
}

TEST(Substitution, OtherFunctionsReachTheBiosUnchanged) {
    Vortrel v;
    v.Install({{0, F2}});
    v.m.SetShiftFlags(0x03);
    EXPECT_EQ(v.m.Interrupt(0x16, pcsim::Regs{0x0200}).ax & 0xFF, 0x03);
    pcsim::Regs store{0x0500};
    store.cx = F1;
    EXPECT_EQ(v.m.Interrupt(0x16, store).ax & 0xFF, 0);
    EXPECT_EQ(v.m.PeekWord(BDA_SEGMENT, v.m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD)), F1);  // stored as is
    EXPECT_EQ(v.Read(), F2);
}

// --- Programs that flush, clear and peek ------------------------------------

// A program stores a key as a keyboard would, through function 05h.
void Stuff(Vortrel& v, uint16_t key) {
    pcsim::Regs r;
    r.ax = 0x0500;
    r.cx = key;
    v.m.Interrupt(0x16, r);
}

// The flush probe: "peek, and read while a key waits" empties the buffer and
// the feed alike, for F1 and for the cursor keys of an identity slot; the key
// typed after the flush is the one read.
TEST(Programs, AFlushLoopLeavesNothingBehind) {
    for (const uint16_t first :
         {F1, uint16_t(0x4800), uint16_t(0x4700), uint16_t(0x5300), uint16_t(0x7300), uint16_t(0x48E0)}) {
        for (const uint8_t peek : {0x01, 0x11}) {
            SCOPED_TRACE(testing::Message() << std::hex << first << " peek " << int(peek));
            Vortrel v;
            v.Install({{0, 0x2C1A}});
            for (uint16_t key : {first, uint16_t(0x1E61), uint16_t(0x3062)}) Stuff(v, key);
            int flushed = 0;
            while (v.Peek(peek) && flushed < 10) {
                v.Read(static_cast<uint8_t>(peek - 1));
                ++flushed;
            }
            EXPECT_EQ(flushed, 3);
            v.m.PressKey(0x1F73);
            EXPECT_EQ(v.Read(static_cast<uint8_t>(peek - 1)), 0x1F73);
            EXPECT_TRUE(v.BufferEmpty());
        }
    }
}

// The stuff-and-read probe: a stored F1 shows its replacement to every peek
// and to the read.
TEST(Programs, AStoredFunctionKeyShowsItsReplacementToPeeksAndTheRead) {
    Vortrel v;
    v.Install({{0, 0x2C1A}});
    Stuff(v, F1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.Peek(), 0x2C1A);
    EXPECT_EQ(v.Read(), 0x2C1A);
    EXPECT_EQ(v.Peek(), std::nullopt);
}

// F11 and F12 through 00h and 01h: offered like the other function keys; a
// plain reader gets what the plain functions make of the replacement, and
// nothing where they would drop it. Extended reads get the table as it stands.
TEST(Programs, F11AndF12ReachPlainReadersAsTheirReplacements) {
    constexpr int F11_SLOT = 0x85 - 0x3B, SHIFT_F11_SLOT = 0x87 - 0x3B, ALT_F12_SLOT = 0x8C - 0x3B;
    const std::map<int, uint16_t> table = {
        {F11_SLOT, 0x256B}, {SHIFT_F11_SLOT, 0x47E0}, {ALT_F12_SLOT, 0x8500}};  // F12 keeps 8600
    const struct {
        uint16_t pressed;
        uint8_t read;
        uint16_t delivered;  // with the letter a stored behind the key
    } cases[] = {
        {0x8500, 0x00, 0x256B}, {0x85E0, 0x00, 0x256B},  // F11 to k, either character code
        {0x8600, 0x00, 0x1E61},                          // F12 as itself: dropped, a follows
        {0x8700, 0x00, 0x4700},                          // Shift F11 to grey Home: folded
        {0x8C00, 0x00, 0x1E61},                          // Alt F12 to F11: dropped
        {0x8DE0, 0x00, 0x1E61},                          // grey Ctrl Up, no function key: dropped
        {0xE00D, 0x00, 0x1C0D},                          // grey Enter: folded by the BIOS
        {0x8500, 0x10, 0x256B}, {0x8600, 0x10, 0x8600}, {0x8700, 0x10, 0x47E0},
        {0x8C00, 0x10, 0x8500}, {0x8DE0, 0x10, 0x8DE0}, {0xE00D, 0x10, 0xE00D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pressed << " read " << int(c.read));
        Vortrel v;
        v.Install(table);
        v.m.PressKey(c.pressed);
        v.m.PressKey(0x1E61);
        EXPECT_EQ(v.Peek(static_cast<uint8_t>(c.read + 1)), c.delivered);
        EXPECT_EQ(v.Read(c.read), c.delivered);
    }
}

// On a BIOS without the extended functions nothing changes: its 01h peek
// drops what only the enhanced keyboard has, and the filter offers nothing of it.
TEST(Programs, ABiosWithoutTheExtendedFunctionsDropsF11AsBefore) {
    pcsim::Profile old;
    old.enhancedKeyboard = false;
    Vortrel v(old);
    ResidentCopy copy = v.Install({{0x85 - 0x3B, 0x256B}, {0, 0x2C1A}});
    EXPECT_EQ(v.CodeByte(copy, "PeekFunction"), 0x01);
    v.m.PressKey(0x8500);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), 0x2C1A);
}

// KEYPROBE.COM's probes, run as the DOSBox and DOSBox-X scenario runs them
// (vortrel_probes_dosbox.sh), against the same expected lines.
TEST(Programs, KeyprobeSeesWhatItSeesInDosbox) {
    std::map<std::string, std::string> expected;  // name="text" lines of the shared file
    std::ifstream file(PROBES_EXPECTED);
    for (std::string line; std::getline(file, line);) {
        const size_t eq = line.find("=\"");
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        expected[line.substr(0, eq)] = line.substr(eq + 2, line.rfind('"') - eq - 2);
    }
    ASSERT_EQ(expected.size(), 12u);
    Vortrel v;
    v.m.PutHostFile("KEYPROBE.COM", KEYPROBE_COM);
    const std::map<int, uint16_t> table = {{0, 0x2C1A}, {0x85 - 0x3B, 0x256B}};
    auto probe = [&](const char* letter) {
        v.m.TakeOutput();
        v.m.Run("C:\\KEYPROBE.COM", std::string(" ") + letter);
        std::string out = v.m.TakeOutput();
        std::erase(out, '\r');
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    v.Install(table);
    EXPECT_EQ(probe("F"), expected["flush"]);
    EXPECT_EQ(probe("D"), expected["dosflush"]);
    EXPECT_EQ(probe("C"), expected["clear"]);
    EXPECT_EQ(probe("K"), expected["f11"]);
    probe("T");
    EXPECT_EQ(v.Start("\tKEYS.KBD").exitCode, 0);  // a tab before the name; the copy takes the table again
    EXPECT_EQ(probe("R"), expected["ahead"]);
    EXPECT_EQ(probe("W"), expected["waitcleared"]);
    EXPECT_EQ(probe("E"), expected["endcleared"]);
    EXPECT_EQ(probe("R"), expected["nextprogram"]);
    EXPECT_EQ(probe("B"), expected["biosdata"]);
    v.m.QueueKeys({F1}, 2);  // typed while P waits for a key
    EXPECT_EQ(probe("P"), expected["pressed"]);
    EXPECT_EQ(probe("R"), expected["nextprogram"]);
    EXPECT_EQ(probe("H"), expected["hold"]);
    v.Start(" -u");
    EXPECT_EQ(probe("R"), expected["putback"]);
}

// --- The waiting callback and the timer -------------------------------------

TEST(Dispatch, ACallbackNobodyWakesIsResumedAtTheFifthTick) {
    Vortrel v;
    ResidentCopy copy = v.Install({{0, F2}});
    v.m.PressKey(F1);
    EXPECT_EQ(v.Peek(), F2);  // offered: the callback now waits
    ASSERT_NE(v.DataWord(copy, "WaitingStack"), 0);
    v.m.AdvanceTicks(4);
    EXPECT_NE(v.DataWord(copy, "WaitingStack"), 0);
    v.m.AdvanceTicks(1);
    EXPECT_EQ(v.DataWord(copy, "WaitingStack"), 0);
    EXPECT_EQ(v.DataWord(copy, "CurrentTask"), 0);
    EXPECT_EQ(v.Busy(copy), 0);
    // The feed stays in place for the next read.
    EXPECT_EQ(v.Read(), F2);
}

TEST(Dispatch, EveryTickStillReachesTheBiosOnce) {
    Vortrel v;
    v.Install({{0, F2}});
    auto biosCount = [&] {
        return v.m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT) | uint32_t(v.m.PeekWord(BDA_SEGMENT, BDA_TICK_COUNT + 2))
                                                               << 16;
    };
    const uint32_t before = biosCount();
    const uint64_t raised = v.m.Ticks();
    v.m.PressKey(F1);
    EXPECT_EQ(v.Peek(), F2);  // a callback waits through some of the ticks
    v.m.AdvanceTicks(20);
    EXPECT_EQ(biosCount() - before, v.m.Ticks() - raised);
    EXPECT_GE(v.m.Ticks() - raised, 20u);
}

TEST(Dispatch, AWakeUpWhileBusyIsPutOffNotLost) {
    Vortrel v;
    ResidentCopy copy = v.Install({{0, F2}});
    v.m.PressKey(F1);
    EXPECT_EQ(v.Peek(), F2);
    v.m.PokeByte(copy.code, 0x12, 0x01);  // some other resident activity
    EXPECT_EQ(v.Read(), F2);              // the feed ends; its wake-up must wait
    EXPECT_NE(v.DataWord(copy, "WaitingStack"), 0);
    v.m.AdvanceTicks(10);  // busy ticks keep the count at 1
    EXPECT_NE(v.DataWord(copy, "WaitingStack"), 0);
    EXPECT_EQ(v.m.PeekWord(copy.code, Map()["WakeCount"]), 1);
    v.m.PokeByte(copy.code, 0x12, 0x00);
    v.m.AdvanceTicks(1);
    EXPECT_EQ(v.DataWord(copy, "WaitingStack"), 0);
    EXPECT_EQ(v.Busy(copy), 0);
}

// The switch to the private stack writes nothing into the interrupted
// program's memory: outside the copy's block and the BIOS data area, an F1
// read (offer, callback, feed, wake-up) changes only the caller's own stack,
// the few bytes just below its stack pointer.
TEST(Dispatch, NothingOfTheProgramOutsideItsStackIsWritten) {
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "upper memory" : "conventional memory");
        Vortrel v;
        const ResidentCopy copy = high ? v.Install({{0, F2}}) : v.InstallLow({{0, F2}});
        uint32_t blockBegin = 0, blockEnd = 0;
        for (const auto& mcb : v.m.Mcbs()) {
            if (mcb.segment + 1 != copy.psp) continue;
            blockBegin = uint32_t(copy.psp) << 4;
            blockEnd = blockBegin + (uint32_t(mcb.size) << 4);
        }
        ASSERT_NE(blockEnd, 0u);
        auto memory = [&] {
            std::vector<uint8_t> bytes(0x100000);
            for (uint32_t a = 0; a < bytes.size(); ++a) bytes[a] = v.m.PeekByte(uint16_t(a >> 16 << 12), uint16_t(a));
            return bytes;
        };
        const std::vector<uint8_t> before = memory();
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), F2);
        const std::vector<uint8_t> after = memory();
        std::vector<uint32_t> changed;
        for (uint32_t a = 0; a < before.size(); ++a) {
            const bool own = (a >= blockBegin && a < blockEnd) || (a >= 0x400 && a < 0x500);
            if (!own && before[a] != after[a]) changed.push_back(a);
        }
        ASSERT_FALSE(changed.empty());  // the caller's stack, at least
        EXPECT_LT(changed.back() - changed.front(), 64u)
            << std::hex << "changed at " << changed.front() << " and " << changed.back();
    }
}

TEST(Dispatch, TheStackHoldsTwoRunsAndRefusesAThird) {
    // Lower StackTop as two or three callback runs in progress would.
    struct Case {
        uint16_t runsInProgress;
        uint16_t delivered;
    };
    for (const Case& c : {Case{0, F2}, Case{1, F2}, Case{2, F1}}) {
        SCOPED_TRACE(c.runsInProgress);
        Vortrel v;
        ResidentCopy copy = v.Install({{0, F2}});
        const uint16_t top = static_cast<uint16_t>(Map()["PrivateStack"] + PRIVATE_STACK_BYTES -
                                                   CALLBACK_STACK_BYTES * c.runsInProgress);
        v.m.PokeWord(copy.data, Map()["StackTop"], top);
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), c.delivered);  // no room: the key is not offered
        EXPECT_EQ(v.DataWord(copy, "StackTop"), top);
        EXPECT_TRUE(v.BufferEmpty());
    }
}

// --- What each start shows and returns ---------------------------------------

const char* const NOT_INSTALLED = "Vortrel is not installed.";
const char* const UNLOADED = "Vortrel has been unloaded.";
const char* const NOT_REMOVED = "Vortrel could not be removed from memory.";
const char* const INVALID_NAME = "The file name was invalid.";
const char* const NO_NAME = "You must supply the file name on the command line.";

struct StartCase {
    const char* name;
    bool residentBefore;
    std::string tail;
    std::string message;  // "" for none
    bool beep;
    int exitCode;
    int copiesAfter;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class Starts : public ::testing::TestWithParam<StartCase> {};

TEST_P(Starts, MessageBeepExitCodeAndWhatStaysResident) {
    const StartCase& c = GetParam();
    Vortrel v;
    v.m.PutFile("MY-FILE.KBD", KeyFile({{0, F3}}));
    v.m.PutFile("HIDDEN.KBD", KeyFile({{0, F3}}));
    v.m.SetAttributes("HIDDEN.KBD", 0x02);
    v.m.PutFile("LOCKED.KBD", KeyFile({{0, F3}}));
    v.m.SetAttributes("LOCKED.KBD", 0x01);
    v.m.PutFile("SYSTEM.KBD", KeyFile({{0, F3}}));
    v.m.SetAttributes("SYSTEM.KBD", 0x04);
    std::filesystem::create_directory(v.m.DriveDirectory() / "KEYDIR");
    if (c.residentBefore) v.Install({{0, F2}});
    auto run = v.Start(c.tail);
    ASSERT_NE(run.stop, pcsim::Stop::Error) << run.error;
    EXPECT_EQ(run.exitCode, c.exitCode);
    // This machine offers upper memory: a first install builds its copy
    // there and ends, a copy already there takes the new table; no start
    // stays resident itself.
    EXPECT_EQ(run.stop, pcsim::Stop::Exited);
    EXPECT_EQ(MessageLine(v.m), c.message);
    EXPECT_EQ(v.Beeped(), c.beep);
    EXPECT_EQ(CountCopies(v.m), c.copiesAfter);
    if (c.copiesAfter) {
        EXPECT_GE(FindCopy(v.m).psp, 0xA000);
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), c.exitCode == 0 ? F3 : F2);  // the table in effect
    }
}

INSTANTIATE_TEST_SUITE_P(
    Vortrel, Starts,
    ::testing::Values(StartCase{"NoWords", false, "", NO_NAME, true, 1, 0},
                      StartCase{"TwoWords", false, " a.key b.key", NO_NAME, true, 1, 0},
                      StartCase{"DashBIsNoUnload", false, " a -b -u", NO_NAME, true, 1, 0},
                      StartCase{"UnloadNothing", false, " -u", NOT_INSTALLED, true, 1, 0},
                      StartCase{"UnloadCapital", false, " -U", NOT_INSTALLED, true, 1, 0},
                      StartCase{"Unload", true, " -u", UNLOADED, false, 1, 0},
                      StartCase{"UnloadBehindAName", true, " keys.kbd -u", UNLOADED, false, 1, 0},
                      StartCase{"UnloadInsideAName", true, " my-user.kbd", UNLOADED, false, 1, 0},
                      StartCase{"DashInAName", false, " my-file.kbd", "", false, 0, 1},
                      StartCase{"GivesTheCopyTheNewTable", true, " my-file.kbd", "", false, 0, 1},
                      StartCase{"MissingFile", true, " nofile.kbd", INVALID_NAME, true, 1, 1},
                      StartCase{"Directory", true, " keydir", INVALID_NAME, true, 1, 1},
                      StartCase{"HiddenFile", true, " hidden.kbd", INVALID_NAME, true, 1, 1},
                      StartCase{"SystemFile", true, " system.kbd", INVALID_NAME, true, 1, 1},
                      // Devices are refused before anything is read: the console and the
                      // serial port would wait for input, NUL and the printer would give
                      // a table of zeros.
                      StartCase{"Nul", true, " nul", INVALID_NAME, true, 1, 1},
                      StartCase{"Con", true, " CON", INVALID_NAME, true, 1, 1},
                      StartCase{"Prn", true, " prn", INVALID_NAME, true, 1, 1},
                      StartCase{"Aux", true, " aux", INVALID_NAME, true, 1, 1},
                      StartCase{"Lpt1", false, " lpt1", INVALID_NAME, true, 1, 0},
                      StartCase{"DeviceWithAnExtension", true, " con.kbd", INVALID_NAME, true, 1, 1},
                      StartCase{"DeviceInADirectory", true, " keydir\\nul", INVALID_NAME, true, 1, 1},
                      StartCase{"Wildcard", true, " *.kbd", INVALID_NAME, true, 1, 1},
                      // The key file is only read: a read-only one serves as well.
                      StartCase{"ReadOnlyFile", true, " locked.kbd", "", false, 0, 1},
                      StartCase{"NameTooLong", true, " " + std::string(80, 'k'), INVALID_NAME, true, 1, 1},
                      // A tab separates words as a blank does.
                      StartCase{"TabBeforeTheName", false, "\tmy-file.kbd", "", false, 0, 1},
                      StartCase{"TabSplitsAName", true, " my-file\t.kbd", NO_NAME, true, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The name rule that MORVANE follows too: a name against it is invalid even
// where a DOS would take it as a key file that is there; the path syntax it
// keeps installs. A blank splits the command line, so those names are left
// to the editor's test.
TEST(Names, TheNameRuleDecidesWhichNamesAreInvalid) {
    for (const auto& [name, why] : name_rule::kRefused) {
        if (std::string(name).find(' ') != std::string::npos) continue;
        Vortrel v;
        std::filesystem::create_directory(v.m.DriveDirectory() / "SUB");
        for (const char* decoy : name_rule::kNameRuleDecoys) v.m.PutFile(decoy, KeyFile({{0, F3}}));
        auto run = v.Start(std::string(" ") + name);
        EXPECT_EQ(run.stop, pcsim::Stop::Exited) << why << ": " << name;
        EXPECT_EQ(run.exitCode, 1) << why << ": " << name;
        EXPECT_EQ(MessageLine(v.m), INVALID_NAME) << why << ": " << name;
    }
    for (const char* name : name_rule::kAllowed) {
        Vortrel v;
        std::filesystem::create_directory(v.m.DriveDirectory() / "SUB");
        for (const char* file : {"SUB\\Y.KBD", "Y.KBD", "Y", "ABCDEFGH.K\xE0"}) v.m.PutFile(file, KeyFile({{0, F3}}));
        auto run = v.Start(std::string(" ") + name);
        EXPECT_EQ(run.exitCode, 0) << name << " " << MessageLine(v.m);
        EXPECT_TRUE(FindCopy(v.m).found) << name;  // resident, low or high
    }
}

TEST(Names, TheConsoleIsNotReadFrom) {
    Vortrel v;
    v.Install({{0, F2}});
    for (uint16_t key : {0x1E61, 0x1C0D}) v.m.PressKey(key);  // a, Enter
    auto run = v.Start(" con");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << pcsim::StopName(run.stop) << " " << run.error;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(MessageLine(v.m), INVALID_NAME);
    // The line typed ahead is still there for the next program.
    EXPECT_EQ(v.Read(), 0x1E61);
    EXPECT_EQ(v.Read(), 0x1C0D);
}

TEST(Screen, TheBannerBoxThenTheMessageAtColumnZeroBelowIt) {
    Vortrel v;
    auto run = v.Start(" -u");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    const auto lines = v.m.ScreenText();
    const std::string rule(63, '\xCD');
    EXPECT_EQ(lines[0].substr(0, 65), "\xC9" + rule + "\xBB");
    EXPECT_EQ(lines[1].substr(0, 65), "\xBA                     VORTREL" + std::string(35, ' ') + "\xBA");
    for (int row : {2, 3}) {  // the notice lines, between the box's sides
        ASSERT_GE(lines[row].size(), 65u);
        EXPECT_EQ(lines[row][0], '\xBA');
        EXPECT_EQ(lines[row][64], '\xBA');
    }
    EXPECT_EQ(lines[4].substr(0, 65), "\xC8" + rule + "\xBC");
    EXPECT_EQ(lines[5].substr(0, 26), "Vortrel is not installed. ");
    for (int c = 0; c < 25; ++c) EXPECT_EQ(v.m.AttributeAt(5, c), 0x07);
    // The cursor went to the line below the box; the message did not move it.
    const auto cursor = v.m.GetCursor();
    EXPECT_EQ(cursor.row, 5);
    EXPECT_EQ(cursor.column, 0);
}

TEST(Screen, KeysTypedAheadOfTheInstallationAreDiscarded) {
    Vortrel v;
    v.m.PressKey(0x1E61);
    v.m.PressKey(F1);
    v.Install({{0, F2}});
    EXPECT_TRUE(v.BufferEmpty());
}

TEST(Removal, UnloadTwiceSaysNotInstalledTheSecondTime) {
    Vortrel v;
    v.Install({{0, F2}});
    EXPECT_EQ(v.Start(" -u").exitCode, 1);
    EXPECT_EQ(MessageLine(v.m), UNLOADED);
    EXPECT_EQ(v.Start(" -u").exitCode, 1);
    EXPECT_EQ(MessageLine(v.m), NOT_INSTALLED);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F1);
}

// Points vector 16h at a stub in the scratch area that jumps on to the
// handler that was there: another resident program hooked over VORTREL.
void HookOver(pcsim::Machine& m) {
    const uint16_t offset = m.PeekWord(0, 0x58), segment = m.PeekWord(0, 0x5A);
    const uint8_t stub[] = {0xEA, uint8_t(offset), uint8_t(offset >> 8), uint8_t(segment), uint8_t(segment >> 8)};
    m.WriteMemory(pcsim::Machine::Linear(pcsim::Machine::kScratchSegment, 0), stub, sizeof stub);
    m.PokeWord(0, 0x58, 0);
    m.PokeWord(0, 0x5A, pcsim::Machine::kScratchSegment);
}

// The copy goes on working behind the other program's hook: a new start still
// gives it the new table, but it cannot be removed.
TEST(Removal, ACopyHookedOverTakesANewTableButIsNotRemoved) {
    Vortrel v;
    v.Install({{0, F2}});
    HookOver(v.m);
    v.m.PutFile("NEW.KBD", KeyFile({{0, F3}}));
    auto run = v.Start(" new.kbd");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(MessageLine(v.m), "");
    EXPECT_FALSE(v.Beeped());
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F3);
    EXPECT_EQ(v.Start(" -u").exitCode, 1);
    EXPECT_EQ(MessageLine(v.m), NOT_REMOVED);
    EXPECT_TRUE(v.Beeped());
    EXPECT_EQ(CountCopies(v.m), 1);
    EXPECT_EQ(v.m.PeekWord(0, 0x5A), pcsim::Machine::kScratchSegment);  // nothing restored
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F3);
}

// -u while the copy holds a key (taken from the buffer, its replacement not
// yet read): the replacement goes back into the buffer, in front of the keys
// typed after it, before the vectors go back.
TEST(Removal, UnloadingPutsAHeldKeyBack) {
    Vortrel v;
    v.Install({{0, 0x2C1A}});
    v.m.PressKey(F1);
    v.m.PressKey(0x1E61);
    EXPECT_EQ(v.Peek(), 0x2C1A);  // F1 is held now
    v.Start(" -u");
    EXPECT_EQ(MessageLine(v.m), "Vortrel has been unloaded.");
    EXPECT_EQ(CountCopies(v.m), 0);
    EXPECT_EQ(v.Read(), 0x2C1A);
    EXPECT_EQ(v.Read(), 0x1E61);
    EXPECT_TRUE(v.BufferEmpty());
}

// Starting VORTREL again while a key is typed ahead, whether the copy takes
// the new table or another build replaces it: the keyboard test at start
// discards what was typed ahead (a key the copy held included, which the
// replacement first puts back) and leaves no probe key of its own.
TEST(Reinstall, TypeAheadLeavesNoStrayKey) {
    for (const bool otherBuild : {false, true}) {
        for (const bool held : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (otherBuild ? "another build" : "this build") << (held ? ", F1 held" : ", F1 typed ahead"));
            Vortrel v;
            const ResidentCopy old = v.Install({{0, F2}});
            if (otherBuild) v.m.PokeWord(old.code, 0x06, 0x0063);
            v.m.PressKey(0x2D78);  // x
            v.m.PressKey(F1);
            if (held) {
                v.Read();  // x; then F1 is taken and held
                EXPECT_EQ(v.Peek(), F2);
            }
            v.m.PutFile("NEW.KBD", KeyFile({{0, F3}}));
            auto run = v.Start(" new.kbd");
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(CountCopies(v.m), 1);
            EXPECT_EQ(v.Peek(), std::nullopt);
            EXPECT_TRUE(v.BufferEmpty());
            v.m.PressKey(F1);
            EXPECT_EQ(v.Read(), F3);
        }
    }
}

TEST(Removal, ABusyCopyIsRefused) {
    Vortrel v;
    ResidentCopy copy = v.Install({{0, F2}});
    v.m.PokeByte(copy.code, 0x12, 0x20);
    EXPECT_EQ(v.Start(" -u").exitCode, 1);
    EXPECT_EQ(MessageLine(v.m), NOT_REMOVED);
    EXPECT_TRUE(v.Beeped());
    EXPECT_EQ(CountCopies(v.m), 1);
}

TEST(Removal, ABusyCopyKeepsItsTableAndIsNotReplaced) {
    Vortrel v;
    ResidentCopy copy = v.Install({{0, F2}});
    v.m.PokeByte(copy.code, 0x12, 0x20);
    v.m.PutFile("NEW.KBD", KeyFile({{0, F3}}));
    auto run = v.Start(" new.kbd");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(MessageLine(v.m), NOT_REMOVED);
    EXPECT_FALSE(v.Beeped());
    EXPECT_EQ(CountCopies(v.m), 1);
    v.m.PokeByte(copy.code, 0x12, 0x00);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F2);
}

// Where the first copy lies and where each later start is loaded. A copy
// high in conventional memory (above 8001h, behind a large block) lies where
// a search in fixed ranges, started from upper memory, does not look.
struct Placement {
    const char* name;
    bool copyHigh;      // the copy in upper memory
    bool lowAbove8001;  // conventional memory filled up to above 8001h first
    bool startHigh;     // the later start loaded into upper memory
    friend void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }
};

pcsim::RunOptions LoadedHigh(bool high) {
    pcsim::RunOptions options;
    options.upperMemory = high;
    return options;
}

class Placements : public ::testing::TestWithParam<Placement> {
protected:
    // Installs the first copy as the case says.
    ResidentCopy First() {
        const Placement& p = GetParam();
        if (p.lowAbove8001) {
            pcsim::Regs fill{0x4800};
            fill.bx = 0x7000;  // owned by DOS, never freed
            v.m.Interrupt(0x21, fill);
        }
        // LH, or /L for a copy in conventional memory: a plain start would
        // build it in upper memory too.
        ResidentCopy copy = v.Install({{0, F2}}, "KEYS.KBD", LoadedHigh(p.copyHigh), p.copyHigh ? "" : "/L ");
        EXPECT_EQ(copy.code >= 0xC011, p.copyHigh);
        if (p.lowAbove8001) {
            EXPECT_GT(copy.code, 0x8001);
        }
        return copy;
    }
    Vortrel v;
};

TEST_P(Placements, ANewStartFindsTheCopyAndLeavesOneCopyWithTheNewTable) {
    const ResidentCopy copy = First();
    v.m.PutFile("SWAP.KBD", KeyFile({{0, F3}}));
    auto run = v.Start(" swap.kbd", LoadedHigh(GetParam().startHigh));
    ASSERT_NE(run.stop, pcsim::Stop::Error) << run.error;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(CountCopies(v.m), 1);
    EXPECT_EQ(FindCopy(v.m).psp, copy.psp);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F3);
}

TEST_P(Placements, UnloadingFromAnywhereFindsTheCopy) {
    First();
    auto run = v.Start(" -u", LoadedHigh(GetParam().startHigh));
    ASSERT_NE(run.stop, pcsim::Stop::Error) << run.error;
    EXPECT_EQ(MessageLine(v.m), UNLOADED);
    EXPECT_EQ(CountCopies(v.m), 0);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F1);
}

INSTANTIATE_TEST_SUITE_P(Memory, Placements,
                         ::testing::Values(Placement{"LowFromLow", false, false, false},
                                           Placement{"HighFromLow", true, false, false},
                                           Placement{"HighFromHigh", true, false, true},
                                           Placement{"LowFromHigh", false, false, true},
                                           Placement{"LowAbove8001FromLow", false, true, false},
                                           Placement{"LowAbove8001FromHigh", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// What DOS's memory chain holds, block by block.
std::vector<std::tuple<uint16_t, char, uint16_t, uint16_t>> Chain(const pcsim::Machine& m) {
    std::vector<std::tuple<uint16_t, char, uint16_t, uint16_t>> out;
    for (const auto& b : m.Mcbs()) out.emplace_back(b.segment, b.type, b.owner, b.size);
    return out;
}

// A copy whose filter was left switched off (a foreground program that
// turned its remaps off and was stopped before it ended) remaps again once
// the same build is installed over it.
TEST(Reinstall, ACopyLeftSwitchedOffRemapsAgain) {
    Vortrel v;
    const ResidentCopy copy = v.Install({{0, F2}});
    const uint16_t state = Map()["FilterState"];
    v.m.PokeByte(copy.code, state, 0x00);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F1);
    v.m.PutFile("NEW.KBD", KeyFile({{0, F3}}));
    EXPECT_EQ(v.Start(" new.kbd").exitCode, 0);
    EXPECT_EQ(FindCopy(v.m).psp, copy.psp);
    EXPECT_EQ(v.CodeByte(copy, "FilterState"), 0x01);
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F3);
}

TEST(Reinstall, TenStartsLeaveMemoryAsTheFirstLeftIt) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high);
        Vortrel v;
        v.Install({{0, F2}}, "KEYS.KBD", LoadedHigh(high));
        const auto chain = Chain(v.m);
        for (uint16_t n = 1; n <= 10; ++n) {
            const uint16_t value = static_cast<uint16_t>(0x1E00 + n);
            v.m.PutFile("NEXT.KBD", KeyFile({{0, value}}));
            auto run = v.Start(" next.kbd", LoadedHigh(high));
            ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(MessageLine(v.m), "");
            EXPECT_EQ(Chain(v.m), chain) << "after start " << n;
            v.m.PressKey(F1);
            EXPECT_EQ(v.Read(), value);
        }
        EXPECT_FALSE(v.Beeped());
    }
}

// A copy of another version, or of another build of this version (its
// resident code differs in one byte that the run never executes), is not
// written into: it is removed and a new copy installed. Both starts are made
// with /L, so that the new copy stays in place in conventional memory.
TEST(Reinstall, ACopyOfAnotherVersionOrBuildIsRemovedAndReplaced) {
    struct Difference {
        const char* what;
        std::function<void(Vortrel&, const ResidentCopy&)> make;
    };
    const auto codeByte = [](const char* symbol, int from) {
        return [symbol, from](Vortrel& v, const ResidentCopy& copy) {
            const uint16_t at = static_cast<uint16_t>(Map()[symbol] + from);
            v.m.PokeByte(copy.code, at, static_cast<uint8_t>(v.m.PeekByte(copy.code, at) ^ 0x01));
        };
    };
    const Difference differences[] = {
        {"version 0063h", [](Vortrel& v, const ResidentCopy& copy) { v.m.PokeWord(copy.code, 0x06, 0x0063); }},
        {"the first code byte behind the header", codeByte("SubstituteKey", 0)},
        {"a byte of CopyDownAndStay", codeByte("CopyDownAndStay", 1)},
        {"the last resident code byte", codeByte("KernelCodeEnd", -1)},
    };
    for (const Difference& difference : differences) {
        SCOPED_TRACE(difference.what);
        Vortrel v;
        const ResidentCopy old = v.InstallLow({{0, F2}});
        difference.make(v, old);
        v.m.PutFile("NEW.KBD", KeyFile({{0, F3}}));
        auto run = v.Start(" /L new.kbd");
        EXPECT_EQ(run.stop, pcsim::Stop::Resident);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(MessageLine(v.m), "");
        EXPECT_EQ(CountCopies(v.m), 1);
        const ResidentCopy now = FindCopy(v.m);
        EXPECT_NE(now.psp, old.psp);
        EXPECT_EQ(v.m.PeekWord(now.code, 0x06), 0x0064);
        EXPECT_EQ(v.m.PeekWord(old.code, 0x00), 0x0100);  // the old one was unloaded
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), F3);
    }
}

// --- What stays resident -------------------------------------------------------

TEST(Residency, KeepsThePspTheKernelAndTheResidentDataOnly) {
    Vortrel v;
    ResidentCopy copy = v.Install({{0, F2}, {81, 0x1234}});
    const LinkMap& map = Map();
    // Paragraphs: the PSP (which holds the remap table in its tail), the code
    // up to the kernel's end, and the resident objects' data up to the data end.
    const uint16_t code = static_cast<uint16_t>((map["KernelCodeEnd"] + 15) / 16);
    const uint16_t dataFrom = map["__resident_data_start"];
    const uint16_t data = static_cast<uint16_t>((((map["__data_end"] + 15) & ~0xF) - dataFrom) / 16);
    int blocks = 0;
    for (const auto& mcb : v.m.Mcbs()) {
        if (mcb.owner != copy.psp) continue;
        ++blocks;
        EXPECT_EQ(mcb.segment + 1, copy.psp);
        EXPECT_EQ(mcb.size, 0x10 + code + data);
        EXPECT_LE(mcb.size * 16, 1808);
    }
    EXPECT_EQ(blocks, 1);  // the environment was given back
    // The data moved down behind the kept code, each word at its old offset.
    EXPECT_EQ(copy.data, copy.code + code - dataFrom / 16);
    EXPECT_EQ(v.DataWord(copy, "SubstitutionList", 0), 0xFFFC);
    EXPECT_EQ(v.DataWord(copy, "SubstitutionList", 2), 0xFFFF);
    // The remap table lies in the PSP's tail, over the program notice; the
    // data block holds none of it.
    EXPECT_EQ(v.m.PeekWord(copy.psp, 0x5C), F2);
    EXPECT_EQ(v.m.PeekWord(copy.psp, 0x5C + 2), F2);  // identity of F2
    EXPECT_EQ(v.m.PeekWord(copy.psp, 0x5C + 2 * 81), 0x1234);
    EXPECT_LT(map["remapTable"], map["SubstitutionList"]);
    EXPECT_EQ(v.DataWord(copy, "HotKeyDescriptor", 0), map["SubstituteKey"]);
    EXPECT_EQ(v.DataWord(copy, "HotKeyDescriptor", 1), CALLBACK_STACK_BYTES);
    EXPECT_EQ(v.DataWord(copy, "HotKeyDescriptor", 2), 0x20);
    EXPECT_EQ(v.m.PeekWord(copy.code, map["FeedEndNotice"]), map["WakeWaitingTask"]);
    EXPECT_EQ(v.DataWord(copy, "StackFloor"), map["PrivateStack"]);
    EXPECT_EQ(v.CodeByte(copy, "FeedMode"), 0x82);
    EXPECT_EQ(v.CodeByte(copy, "FilterState"), 0x01);
    EXPECT_EQ(v.m.PeekWord(copy.code, 0x10), map["FilterState"]);  // the header names the switch
    EXPECT_EQ(v.CodeByte(copy, "OfferMask"), 0x7F);
    EXPECT_EQ(v.Busy(copy), 0);
    // The hook list, newest first: the timer, then the keyboard.
    EXPECT_EQ(v.DataWord(copy, "HookList"), map["TimerHook"]);
    EXPECT_EQ(v.DataWord(copy, "TimerHook", 0), map["KeyboardHook"]);
    EXPECT_EQ(v.DataWord(copy, "TimerHook", 3), 0x08);
    EXPECT_EQ(v.DataWord(copy, "KeyboardHook", 0), 0);
    EXPECT_EQ(v.DataWord(copy, "KeyboardHook", 3), 0x16);
    EXPECT_EQ(v.m.PeekWord(0, 0x58), map["KeyboardFilter"]);
    EXPECT_EQ(v.m.PeekWord(0, 0x5A), copy.code);
    EXPECT_EQ(v.m.PeekWord(0, 0x20), map["TimerTick"]);
    EXPECT_EQ(v.m.PeekWord(0, 0x22), copy.code);
    EXPECT_EQ(v.m.PeekWord(copy.code, map["PreviousKeyboard"]), v.DataWord(copy, "KeyboardHook", 1));
    EXPECT_EQ(v.m.PeekWord(copy.code, map["PreviousTimer"] + 2), v.DataWord(copy, "TimerHook", 2));
}

TEST(Residency, UnloadingGivesEverythingBack) {
    Vortrel v;
    const uint16_t int16Offset = v.m.PeekWord(0, 0x58), int16Segment = v.m.PeekWord(0, 0x5A);
    const uint16_t int08Offset = v.m.PeekWord(0, 0x20), int08Segment = v.m.PeekWord(0, 0x22);
    const auto before = v.m.Mcbs();
    ResidentCopy copy = v.Install({{0, F2}});
    EXPECT_EQ(v.Start(" -u").exitCode, 1);
    EXPECT_EQ(v.m.PeekWord(0, 0x58), int16Offset);
    EXPECT_EQ(v.m.PeekWord(0, 0x5A), int16Segment);
    EXPECT_EQ(v.m.PeekWord(0, 0x20), int08Offset);
    EXPECT_EQ(v.m.PeekWord(0, 0x22), int08Segment);
    EXPECT_EQ(v.m.PeekWord(copy.code, 0), 0x0100);
    for (const auto& mcb : v.m.Mcbs()) EXPECT_NE(mcb.owner, copy.psp);
    uint32_t freeBefore = 0, freeAfter = 0;
    for (const auto& mcb : before)
        if (mcb.owner == 0) freeBefore += mcb.size;
    for (const auto& mcb : v.m.Mcbs())
        if (mcb.owner == 0) freeAfter += mcb.size;
    EXPECT_EQ(freeAfter, freeBefore);
}

}  // namespace
}  // namespace vortrel::test
