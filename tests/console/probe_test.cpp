// The console services as the DOS build compiles them (the NASM counting loop,
// g++ -m16 variadic arguments), run in pcsim.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pcsim/machine.h"
#include "platform/bios_data.h"
#include "tests/support/idle_wait.h"

namespace {

std::string Trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

TEST(ConsoleProbe, DelaysBeepAndFormattedOutputInTheDosBuild) {
    pcsim::Machine m;
    m.PutHostFile("CONPROBE.EXE", CONPROBE_EXE);
    m.PressKey(0x1E61);  // typed ahead: waiting through every delay
    pcsim::RunResult run = m.Run("CONPROBE.EXE");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;

    EXPECT_EQ(Trimmed(m.ScreenLine(0)), "before 1000") << "before calibration the waiting key ends the delay";
    std::string loops = Trimmed(m.ScreenLine(1));
    ASSERT_EQ(loops.rfind("loops ", 0), 0u) << loops;
    EXPECT_GT(std::stoi(loops.substr(6)), 1000) << "a tight loop polls many times a millisecond";
    EXPECT_EQ(Trimmed(m.ScreenLine(2)), "after 0") << "after calibration delays run whole";
    EXPECT_EQ(Trimmed(m.ScreenLine(3)), "-100000|deadbeef|Z|LAYOUT.DAT|   42|7   |65535|010|");
    EXPECT_EQ(Trimmed(m.ScreenLine(4)), "n=51");

    ASSERT_EQ(m.Tones().size(), 1u);
    const pcsim::Tone& beep = m.Tones()[0];
    EXPECT_EQ(std::lround(1193181.0 / beep.frequency), 5965);
    EXPECT_NEAR(beep.stopMs - beep.startMs, 500.0, 10.0) << "the calibrated loop keeps time";
}

}  // namespace

namespace {

// The delays of the DOS build in pcsim, on machines whose processors run at
// very different speeds against the same clock, in both counting modes of
// timer channel 0, and across the BIOS tick count's midnight. A poll-counting
// calibration gives 23,863 polls a millisecond on the fast machine, a third
// of what it polls there, and its delays end far too soon.
struct TimingCase {
    const char* name;
    uint64_t instructionsPerSecond;
    bool squareWave;    // channel 0 in mode 3, as many BIOSes set it up; else mode 2 (pcsim, SeaBIOS)
    bool nearMidnight;  // the tick count starts 3 ticks before midnight
};

class ProbeTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(ProbeTiming, DelaysLastTheirMillisecondsAndAKeyEndsAnInterruptibleOne) {
    const TimingCase& c = GetParam();
    pcsim::Profile profile;
    profile.instructionsPerSecond = c.instructionsPerSecond;
    pcsim::Machine m(profile);
    m.PutHostFile("CONPROBE.EXE", CONPROBE_EXE);
    if (c.squareWave) {
        m.Out(0x43, 0x36);
        m.Out(0x40, 0);
        m.Out(0x40, 0);
    }
    if (c.nearMidnight) {
        m.PokeWord(0x40, 0x6C, 0x00AF - 3);
        m.PokeWord(0x40, 0x6E, 0x0018);
    }
    m.QueueKeys({0x1C0D}, 3);  // about 165 ms into the first delay
    pcsim::RunResult run = m.Run("CONPROBE.EXE", " TIMING");
    ASSERT_EQ(run.stop, pcsim::Stop::Exited) << run.error;

    std::string left = Trimmed(m.ScreenLine(0));
    ASSERT_EQ(left.rfind("left ", 0), 0u) << left;
    EXPECT_NEAR(std::stoi(left.substr(5)), 500 - 165, 25) << "a key ends the interruptible delay";
    ASSERT_EQ(m.Tones().size(), 2u);
    const pcsim::Tone& tone = m.Tones()[0];
    const pcsim::Tone& beep = m.Tones()[1];
    EXPECT_EQ(std::lround(1193181.0 / beep.frequency), 5965);
    EXPECT_NEAR(tone.stopMs - tone.startMs, 200.0, 20.0);
    EXPECT_NEAR(beep.stopMs - beep.startMs, 500.0, 50.0);
    if (c.nearMidnight) {
        EXPECT_LT(m.PeekWord(0x40, 0x6C), 0x40) << "the tick count passed midnight";
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, ProbeTiming,
                         ::testing::Values(TimingCase{"at10MipsSquareWave", 10'000'000, true, false},
                                           TimingCase{"at100MipsRateGeneratorOverMidnight", 100'000'000, false, true},
                                           TimingCase{"at2MipsRateGenerator", 2'000'000, false, false}),
                         [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ReadKey as the editor's lists and line input wait in it: halted between
// peeks, so that five seconds without a key cost the machine a few hundred
// instructions a tick instead of a peek loop's 50 million; the key is then
// taken at once.
TEST(ConsoleProbe, ReadKeyHaltsWhileNoKeyComes) {
    pcsim::Machine m;
    m.PutHostFile("CONPROBE.EXE", CONPROBE_EXE);
    ASSERT_EQ(m.Run("CONPROBE.EXE", " WAIT").stop, pcsim::Stop::WaitingForInput);
    test_support::ExpectIdleWaitThenKey(m, 0x1C0D);
    EXPECT_EQ(m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD), m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL))
        << "the key was taken";
}

}  // namespace
