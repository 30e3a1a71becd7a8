// The resident kernel driven by a probe program in pcsim: the hook registry
// and the way out without residency, and callback runs that nest on the
// private stack.
#include <gtest/gtest.h>

#include <string>

#include "pcsim/machine.h"
#include "tests/resident/link_map.h"

namespace {

// A machine with KPROBE.EXE on drive C:; Probe runs it in one of its modes.
class Kernel : public ::testing::Test {
protected:
    Kernel() { m.PutHostFile("KPROBE.EXE", KPROBE_EXE); }
    pcsim::RunResult Probe(const std::string& mode) { return m.Run("C:\\KPROBE.EXE", " " + mode); }
    // Interrupt vector n as segment:offset in one number.
    uint32_t Vector(uint8_t n) const { return m.PeekWord(0, n * 4) | uint32_t(m.PeekWord(0, n * 4 + 2)) << 16; }

    pcsim::Machine m;
};

TEST_F(Kernel, HooksOnceRestoresOnANormalEnd) {
    const uint32_t int16 = Vector(0x16), int08 = Vector(0x08);
    auto run = Probe("hooks");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(run.exitCode, 3);
    // Installing twice stores the new registration but hooks 16h only once.
    std::string out = m.TakeOutput();
    ASSERT_EQ(out.rfind("psp=", 0), 0u) << out;
    const uint16_t psp = static_cast<uint16_t>(std::stoul(out.substr(4, 4), nullptr, 16));
    out.erase(0, 10);
    EXPECT_EQ(out, "records=0002\r\ncallback=0001\r\nstack=00C8\r\nmask=0011\r\nint16=0001\r\nint08=0001\r\n");
    EXPECT_EQ(Vector(0x16), int16);
    EXPECT_EQ(Vector(0x08), int08);
    EXPECT_EQ(m.PeekWord(psp + 0x10, 0), 0x0000);  // no later search takes it for a copy
}

TEST_F(Kernel, TwoRunsNestOnThePrivateStackAndAThirdIsRefused) {
    auto run = Probe("nest");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(run.exitCode, 0);
    // The third request found no room and was handed on; every caller got
    // the key and its registers back, and the stack and busy byte are whole.
    EXPECT_EQ(m.TakeOutput(),
              "peek=3B00\r\nregs=0001\r\nruns=0002\r\ndeepest=0002\r\nstacktop=0001\r\nbusy=007F\r\nread=3B00\r\n");
}

TEST_F(Kernel, ACallbackResumedByTheTimerLeavesTheInterruptedCodeIntact) {
    auto run = Probe("wait");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(m.TakeOutput(), "2C1A \r\nregs=0001\r\nwaiting=0000\r\nbusy=0000\r\n2C1A \r\n");
}

// Without upper memory the probe stays resident in place; where DOS offers
// an upper memory block it builds the same copy there and ends normally.
TEST(KernelResidency, DefaultsKeepAllResidentCodeAndAllProgramData) {
    for (const bool upperMemory : {false, true}) {
        SCOPED_TRACE(upperMemory ? "upper memory offered" : "no upper memory");
        pcsim::Profile profile;
        profile.upperMemoryBlocks = upperMemory;
        pcsim::Machine m(profile);
        m.PutHostFile("KPROBE.EXE", KPROBE_EXE);
        const uint16_t timerOffset = m.PeekWord(0, 0x20);
        auto run = m.Run("C:\\KPROBE.EXE", " stay");
        ASSERT_EQ(run.stop, upperMemory ? pcsim::Stop::Exited : pcsim::Stop::Resident) << run.error;
        EXPECT_EQ(run.exitCode, 5);
        const resident::test::LinkMap map(KPROBE_MAP);
        uint16_t psp = 0, size = 0;
        for (const auto& mcb : m.Mcbs()) {
            if (mcb.owner == mcb.segment + 1 && m.PeekWord(mcb.owner + 0x10, 2) == 0x504B)
                psp = mcb.owner, size = mcb.size;
        }
        ASSERT_NE(psp, 0);
        EXPECT_EQ(psp >= 0xA000, upperMemory);
        const uint16_t code = psp + 0x10;
        // Resident code end 0: everything up to the resident objects' end; data
        // mark 0: everything from offset 50h (the identity descriptor) on.
        const uint16_t codeParagraphs = static_cast<uint16_t>((map["__resident_code_end"] + 15) / 16);
        EXPECT_EQ(size, 0x10 + codeParagraphs + (map["__data_end"] - 0x50 + 15) / 16);
        const uint16_t data = m.PeekWord(code, 0x0A);
        EXPECT_EQ(data + 5, code + codeParagraphs);
        EXPECT_EQ(m.PeekWord(data, 0x50), 0x0008);
        EXPECT_EQ(m.PeekWord(data, 0x52), 0x504B);  // "KP"
        EXPECT_EQ(m.PeekByte(code, 0x12), 0);
        // The resident steps hooked the timer; the filter works from the moved data.
        EXPECT_NE(m.PeekWord(0, 0x20), timerOffset);
        EXPECT_EQ(m.PeekWord(0, 0x22), code);
        m.PressKey(0x1E61);
        pcsim::Regs read;
        read.ax = 0;
        EXPECT_EQ(m.Interrupt(0x16, read).ax, 0x1E61);
        EXPECT_EQ(m.PeekByte(code, map["PassThrough"]), 0);
    }
}

TEST_F(Kernel, FeedListsAsReadsAndPeeksSeeThem) {
    m.SetShiftFlags(0);
    auto run = Probe("feed");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;
    EXPECT_EQ(m.TakeOutput(),
              // Two keys: one per read; peeks see the next key at once and
              // leave it.
              "2C1A 2D18 2D18 2D18 2D18 1E61 flags=0000\r\n"
              // A shift command: the first peek obeys it and sees the key.
              "2C1A 2C1A 2C1A 2C1A 2C1A 2C1A flags=0003\r\n"
              "2C1A flags=0002\r\n"
              // An empty list ends on the first read, served by the keyboard.
              "1E61 flags=0002\r\n"
              // ... or on the first peek.
              "1E61 1E61 1E61 1E61 flags=0002\r\n"
              "FFFF flags=0002\r\n"
              // A new list drops the old one.
              "1111 FFFF FFFF FFFF FFFF flags=0002\r\n"
              // Feeding without a list ends the feed; the keyboard serves.
              "1E61 flags=0002\r\n");
}

}  // namespace
