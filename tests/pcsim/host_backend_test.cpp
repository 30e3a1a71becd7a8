// The host backend of the platform seam over a pcsim machine.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios_data.h"
#include "platform/dos_find.h"
#include "platform/platform.h"
#include "tests/pcsim/fixture.h"

namespace pcsim::test {
namespace {

// Drives the platform layer's memory, port, flag and interrupt calls against a simulated machine.
// Each test gets a new machine, attached before the body and detached after it while the machine
// still exists. A test sets up keys, files or programs on the machine, acts through the platform
// calls, and then compares what those calls return with what the machine recorded.
class HostBackend : public ::testing::Test {
protected:
    void SetUp() override { platform::host::Attach(&m); }
    void TearDown() override { platform::host::Attach(nullptr); }
    Machine m;
};

TEST_F(HostBackend, PollingTheTickCountSeesItMove) {
    uint16_t start = platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT);
    // The limit turns a tick count that never moves into a failed check instead of an endless
    // loop.
    long polls = 0;
    while (platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT) == start && polls < 10'000'000) polls++;
    EXPECT_EQ(platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), uint16_t(start + 1));
    EXPECT_LT(polls, 10'000'000);
}

TEST_F(HostBackend, TicksWaitWhileHostInterruptsAreDisabled) {
    uint16_t saved = platform::SaveFlagsAndDisable();
    EXPECT_TRUE(saved & platform::FLAG_IF);
    uint16_t start = platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT);
    // The value read is discarded; the calls themselves let virtual time pass.
    for (int i = 0; i < 100'000; i++) platform::PeekByte(0, 0);  // several ticks' worth of calls
    EXPECT_EQ(platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), start);
    platform::RestoreFlags(saved);
    // Several ticks' worth of calls still yield just one tick, and the cast lets a count of FFFFh
    // wrap to 0.
    EXPECT_EQ(platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), uint16_t(start + 1));  // the held tick
}

TEST_F(HostBackend, InterruptRunsThroughResidentHooks) {
    Install(m, "tsr", "TSR.COM");
    ASSERT_EQ(m.Run("C:\\TSR.COM").stop, Stop::Resident);
    m.PressKey(0x3B00);
    platform::Regs r{};
    r.ax = 0x1100;
    // Function 11h only peeks, so the same key is still queued for the read by function 10h below;
    // both must see 3B00h turned into 5400h.
    platform::Interrupt(0x16, r);
    EXPECT_FALSE(r.flags & platform::FLAG_ZF);
    EXPECT_EQ(r.ax, 0x5400);
    r.ax = 0x1000;
    platform::Interrupt(0x16, r);
    EXPECT_EQ(r.ax, 0x5400);
    // A vector the real-mode helper has no entry for: CF, nothing else, as there.
    r = platform::Regs{};
    r.ax = 0x1234;
    platform::Interrupt(0x33, r);
    EXPECT_TRUE(r.flags & platform::FLAG_CF);
    EXPECT_EQ(r.ax, 0x1234);
}

TEST_F(HostBackend, NestedServiceBuffers) {
    m.PutFile("KEYS.DAT", "remap table");
    uint8_t dta[43] = {};
    char read[32] = {};
    {
        platform::ServiceBuffer dtaBuffer(dta, sizeof dta, platform::BufferUse::Out);
        platform::Regs r{};
        r.ax = 0x1A00;
        r.ds = dtaBuffer.Segment();
        r.dx = dtaBuffer.Offset();
        platform::Interrupt(0x21, r);
        {
            char name[] = "KEYS.DAT";
            platform::ServiceBuffer nameBuffer(name, sizeof name, platform::BufferUse::In);
            // The outer buffer is still alive here, so the two must not share an offset.
            EXPECT_NE(nameBuffer.Offset(), dtaBuffer.Offset());
            r = platform::Regs{};
            r.ax = 0x4E00;
            r.ds = nameBuffer.Segment();
            r.dx = nameBuffer.Offset();
            platform::Interrupt(0x21, r);
            EXPECT_FALSE(r.flags & platform::FLAG_CF);
            // DS:DX still points at the name from the find call, so only AX changes for the open.
            r.ax = 0x3D00;
            platform::Interrupt(0x21, r);
            ASSERT_FALSE(r.flags & platform::FLAG_CF);
        }
        uint16_t handle = r.ax;
        platform::ServiceBuffer readBuffer(read, sizeof read, platform::BufferUse::Out);
        r = platform::Regs{};
        r.ax = 0x3F00;
        r.bx = handle;
        r.cx = sizeof read;
        r.ds = readBuffer.Segment();
        r.dx = readBuffer.Offset();
        platform::Interrupt(0x21, r);
        EXPECT_EQ(r.ax, 11);
        r.ax = 0x3E00;
        platform::Interrupt(0x21, r);
    }
    EXPECT_STREQ(reinterpret_cast<char*>(dta + FIND_NAME), "KEYS.DAT");
    EXPECT_EQ(dta[FIND_SIZE], 11);
    EXPECT_STREQ(read, "remap table");
}

TEST_F(HostBackend, PortsAndMemoryAreTheMachines) {
    platform::OutByte(0x43, 0xB6);
    platform::OutByte(0x42, 0xA9);  // 1193 = 1000 Hz
    platform::OutByte(0x42, 0x04);
    // Setting the low two bits of port 61h starts the tone and clearing them ends it; the other
    // bits are kept.
    platform::OutByte(0x61, uint8_t(platform::InByte(0x61) | 3));
    platform::OutByte(0x61, uint8_t(platform::InByte(0x61) & ~3));
    ASSERT_EQ(m.Tones().size(), 1u);
    EXPECT_NEAR(m.Tones()[0].frequency, 1193181.0 / 1193, 1e-9);
    EXPECT_GE(m.Tones()[0].stopMs, m.Tones()[0].startMs);

    platform::FarFillWords(0xB800, 0, 0x1F41, 80);
    EXPECT_EQ(m.ScreenLine(0), std::string(80, 'A'));
    EXPECT_EQ(m.VideoStores(), 80u);
    EXPECT_EQ(m.AttributeAt(0, 79), 0x1F);
    // Offset 160 is the start of row 1 (80 cells of 2 bytes). The 4 bytes copied fill columns 0
    // and 1, so column 2 stays blank.
    platform::FarCopy(0xB800, 160, 0xB800, 0, 4);
    EXPECT_EQ(m.VideoStores(), 84u);
    platform::PokeWord(0x2000, 0, 0);  // not video memory
    EXPECT_EQ(m.VideoStores(), 84u);
    EXPECT_EQ(m.CharAt(1, 0), 'A');
    EXPECT_EQ(m.CharAt(1, 2), ' ');
}

}  // namespace
}  // namespace pcsim::test
