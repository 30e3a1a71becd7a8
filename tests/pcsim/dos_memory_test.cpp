// DOS's list of lists, the allocation strategy and the upper-memory link.
#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "platform/dos_list_of_lists.h"
#include "tests/pcsim/dos_calls.h"

namespace pcsim::test {
namespace {

TEST(DosMemory, ListOfListsLeadsToTheFirstMcbAndTheNulDevice) {
    Machine m;
    Regs r = m.Interrupt(0x21, Ax(0x5200));
    EXPECT_EQ(m.PeekWord(r.es, uint16_t(r.bx - 2)), m.Mcbs().front().segment);
    auto nul = m.ReadMemory(Machine::Linear(r.es, uint16_t(r.bx + 0x22 + 0x0A)), 8);
    EXPECT_EQ(std::string(nul.begin(), nul.end()), "NUL     ");
    EXPECT_EQ(m.PeekWord(r.es, uint16_t(r.bx + LIST_UPPER_LINK)), 0x9FFF);  // where upper memory is linked in
}

TEST(DosMemory, StrategyAndUpperMemoryLink) {
    Machine m;
    Dos dos{m};
    auto strategy = [&](uint16_t al, uint16_t bx) {
        Regs r = Ax(uint16_t(0x5800 | al));
        r.bx = bx;
        return dos.Call(r);
    };
    auto allocate = [&](uint16_t paragraphs) {
        Regs r = Ax(0x4800);
        r.bx = paragraphs;
        return dos.Call(r);
    };
    auto lastConventional = [&] {
        for (const Mcb& b : m.Mcbs())
            if (b.segment + 1 + b.size == 0x9FFF) return b;
        return Mcb{};
    };
    EXPECT_EQ(strategy(0, 0).ax, 0);
    EXPECT_EQ(strategy(2, 0).ax & 0xFF, 0);
    EXPECT_EQ(lastConventional().type, 'Z');
    EXPECT_EQ(m.Mcbs().back().segment, 0xC000);  // the upper chain follows DOS's block at 9FFFh

    // Upper first: only while linked.
    EXPECT_EQ(dos.Error(strategy(1, 0x80)), 0);
    EXPECT_LT(allocate(0x100).ax, 0x9FFF);
    EXPECT_EQ(dos.Error(strategy(3, 1)), 0);
    EXPECT_EQ(strategy(2, 0).ax & 0xFF, 1);
    EXPECT_EQ(lastConventional().type, 'M');
    EXPECT_GE(allocate(0x100).ax, 0xC000);
    EXPECT_LT(allocate(0x4000).ax, 0x9FFF);  // too big for upper memory: conventional
    EXPECT_EQ(dos.Error(strategy(1, 0x40)), 0);
    Regs only = allocate(0x4000);  // upper only
    EXPECT_EQ(dos.Error(only), DOS_NOT_ENOUGH_MEMORY);
    EXPECT_LT(only.bx, 0x3000);
    // Last fit: from the top of conventional memory.
    EXPECT_EQ(dos.Error(strategy(1, 0x02)), 0);
    Regs top = allocate(0x10);
    EXPECT_EQ(top.ax + 0x10, 0x9FFF);
    EXPECT_EQ(dos.Error(strategy(1, 0x03)), DOS_INVALID_FUNCTION);
    EXPECT_EQ(dos.Error(strategy(3, 2)), DOS_INVALID_FUNCTION);
    EXPECT_EQ(dos.Error(strategy(3, 0)), 0);
    EXPECT_EQ(lastConventional().type, 'Z');
}

// Loading high links upper memory while the program runs and puts the link
// back as it was when it ends; a program too big for upper memory loads low.
TEST(DosMemory, LoadingHighLinksUpperMemoryWhileTheProgramRuns) {
    Machine m;
    Install(m, "readkey", "READKEY.COM");
    RunOptions high;
    high.upperMemory = true;
    ASSERT_EQ(m.Run("C:\\READKEY.COM", " 0", high).stop, Stop::WaitingForInput);
    EXPECT_GE(m.CurrentPsp(), 0xC000);
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x5802)).ax & 0xFF, 1);
    m.PressKey(0x1E61);
    ASSERT_EQ(m.Resume().stop, Stop::Exited);
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x5802)).ax & 0xFF, 0);

    // Fill upper memory: a COM program needs 64 KiB, more than is left.
    Regs r = Ax(0x5803);
    r.bx = 1;
    m.Interrupt(0x21, r);
    r = Ax(0x5801);
    r.bx = 0x40;
    m.Interrupt(0x21, r);
    r = Ax(0x4800);
    r.bx = 0x2000;
    ASSERT_FALSE(m.Interrupt(0x21, r).flags & kCF);
    ASSERT_EQ(m.Run("C:\\READKEY.COM", " 0", high).stop, Stop::WaitingForInput);
    EXPECT_LT(m.CurrentPsp(), 0x9FFF);
}

// A DOS without upper memory: conventional memory up to A000h is all there
// is, linking upper memory is refused and loading high loads low.
TEST(DosMemory, WithoutUpperMemoryBlocksNothingIsLinked) {
    Profile profile;
    profile.upperMemoryBlocks = false;
    Machine m(profile);
    Dos dos{m};
    Regs list = m.Interrupt(0x21, Ax(0x5200));
    EXPECT_EQ(m.PeekWord(list.es, uint16_t(list.bx + LIST_UPPER_LINK)), 0xFFFF);
    const Mcb last = m.Mcbs().back();
    EXPECT_EQ(last.type, 'Z');
    EXPECT_EQ(last.segment + 1 + last.size, 0xA000);
    Regs link = Ax(0x5803);
    link.bx = 1;
    EXPECT_EQ(dos.Error(dos.Call(link)), DOS_INVALID_FUNCTION);
    EXPECT_EQ(m.Interrupt(0x21, Ax(0x5802)).ax & 0xFF, 0);
    Install(m, "readkey", "READKEY.COM");
    RunOptions high;
    high.upperMemory = true;
    ASSERT_EQ(m.Run("C:\\READKEY.COM", " 0", high).stop, Stop::WaitingForInput);
    EXPECT_LT(m.CurrentPsp(), 0xA000);
    EXPECT_EQ(m.Mcbs().back().type, 'Z');
}

}  // namespace
}  // namespace pcsim::test
