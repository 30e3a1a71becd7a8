// The console services as the DOS build compiles them (the NASM counting loop,
// g++ -m16 variadic arguments), run in pcsim.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pcsim/machine.h"

namespace {

std::string Trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(' ') + 1); }

TEST(ConsoleProbe, DelaysBeepAndFormattedOutputInTheDosBuild) {
    pcsim::Machine m;
    m.PutHostFile("CONPROBE.EXE", CONPROBE_EXE);
    m.PressKey(0x1E61);   // typed ahead: waiting through every delay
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
