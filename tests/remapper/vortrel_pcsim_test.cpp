// VORTREL.EXE in pcsim: what programs that read the keyboard receive once it
// is resident, what the user sees and gets back from each start, and what
// stays in memory.
#include <gtest/gtest.h>

#include "tests/remapper/vortrel_fixture.h"

namespace vortrel::test {
namespace {

constexpr uint16_t F1 = 0x3B00, F2 = 0x3C00, F3 = 0x3D00, SHIFT_F1 = 0x5400, ALT_F12 = 0x8C00;

// --- One key press, from the keyboard to the program ----------------------

TEST(Substitution, ReadGetsTheTableValueInTheSameRequest) {
    for (uint8_t read : {0x00, 0x10}) {
        SCOPED_TRACE(read);
        Vortrel v;
        ResidentCopy copy = v.Install({{0, 0x2C1A}});
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(read), 0x2C1A);
        EXPECT_TRUE(v.BufferEmpty());
        // The callback has finished before the read returned: nothing waits,
        // the copy is idle and its stack is whole again.
        EXPECT_EQ(v.DataWord(copy, "WaitingStack"), 0);
        EXPECT_EQ(v.DataWord(copy, "CurrentTask"), 0);
        EXPECT_EQ(v.Busy(copy), 0);
        EXPECT_EQ(v.DataWord(copy, "StackTop"), Map()["PrivateStackArea"] + 600);
    }
}

TEST(Substitution, PeeksSeeNothingTwiceThenTheReplacementUntilRead) {
    for (uint8_t peek : {0x01, 0x11}) {
        SCOPED_TRACE(peek);
        Vortrel v;
        v.Install({{0, F2}});
        v.m.PressKey(F1);
        EXPECT_EQ(v.Peek(peek), std::nullopt);
        EXPECT_EQ(v.Peek(peek), std::nullopt);
        EXPECT_EQ(v.Peek(peek), F2);
        EXPECT_EQ(v.Peek(peek), F2);
        EXPECT_EQ(v.Read(static_cast<uint8_t>(peek - 1)), F2);
        EXPECT_EQ(v.Peek(peek), std::nullopt);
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
        {0x3F00, 0x00, 0xFFFF},    // F5: a reserved value is delivered as a key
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
        EXPECT_EQ(v.m.PeekByte(0x40, 0x17), 0);   // no shift flag touched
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
    EXPECT_LT(secondPeek, 80u);   // handed on at once: no callback run
    EXPECT_EQ(v.Read(), 0x1E61);
    EXPECT_EQ(v.CodeByte(copy, "PassThrough"), 0);
    // The next function key is offered again.
    v.m.PressKey(F1);
    EXPECT_EQ(v.Read(), F1);   // identity table
    EXPECT_EQ(v.CodeByte(copy, "PassThrough"), 0);
}

TEST(Substitution, OtherFunctionsReachTheBiosUnchanged) {
    Vortrel v;
    v.Install({{0, F2}});
    v.m.SetShiftFlags(0x03);
    EXPECT_EQ(v.m.Interrupt(0x16, pcsim::Regs{0x0200}).ax & 0xFF, 0x03);
    pcsim::Regs store{0x0500};
    store.cx = F1;
    EXPECT_EQ(v.m.Interrupt(0x16, store).ax & 0xFF, 0);
    EXPECT_EQ(v.m.PeekWord(0x40, v.m.PeekWord(0x40, 0x1A)), F1);   // stored as is
    EXPECT_EQ(v.Read(), F2);
}

// --- The waiting callback and the timer -------------------------------------

TEST(Dispatch, ACallbackNobodyWakesIsResumedAtTheFifthTick) {
    Vortrel v;
    ResidentCopy copy = v.Install({{0, F2}});
    v.m.PressKey(F1);
    EXPECT_EQ(v.Peek(), std::nullopt);   // offered: the callback now waits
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

TEST(Dispatch, AWakeUpWhileBusyIsPutOffNotLost) {
    Vortrel v;
    ResidentCopy copy = v.Install({{0, F2}});
    v.m.PressKey(F1);
    EXPECT_EQ(v.Peek(), std::nullopt);
    v.m.PokeByte(copy.code, 0x12, 0x01);   // some other resident activity
    EXPECT_EQ(v.Read(), F2);                // the feed ends; its wake-up must wait
    EXPECT_NE(v.DataWord(copy, "WaitingStack"), 0);
    v.m.AdvanceTicks(10);                   // busy ticks keep the count at 1
    EXPECT_NE(v.DataWord(copy, "WaitingStack"), 0);
    EXPECT_EQ(v.m.PeekWord(copy.code, Map()["WakeCount"]), 1);
    v.m.PokeByte(copy.code, 0x12, 0x00);
    v.m.AdvanceTicks(1);
    EXPECT_EQ(v.DataWord(copy, "WaitingStack"), 0);
    EXPECT_EQ(v.Busy(copy), 0);
}

TEST(Dispatch, TheStackHoldsTwoRunsAndRefusesAThird) {
    // Lower StackTop as two or three runs of 300 bytes in progress would.
    struct Case {
        uint16_t runsInProgress;
        uint16_t delivered;
    };
    for (const Case& c : {Case{0, F2}, Case{1, F2}, Case{2, F1}}) {
        SCOPED_TRACE(c.runsInProgress);
        Vortrel v;
        ResidentCopy copy = v.Install({{0, F2}});
        const uint16_t top = static_cast<uint16_t>(Map()["PrivateStackArea"] + 600 - 300 * c.runsInProgress);
        v.m.PokeWord(copy.data, Map()["StackTop"], top);
        v.m.PressKey(F1);
        EXPECT_EQ(v.Read(), c.delivered);   // no room: the key is not offered
        EXPECT_EQ(v.DataWord(copy, "StackTop"), top);
        EXPECT_TRUE(v.BufferEmpty());
    }
}

}  // namespace
}  // namespace vortrel::test
