// The probe program of the DOS tests (fixtures/dosprobe.asm) on a machine:
// its runs, what it left in the intra-application area, and the screen.
#pragma once

#include <string>

#include "tests/pcsim/fixture.h"

namespace pcsim::test {

// Offsets in 0040:00F0 of what the probe saw.
constexpr int kProbeHandlerAh = 0, kProbeHandlerAl = 1, kProbeHandlerDi = 2, kProbeCallAx = 3, kProbeCallCf = 5,
              kProbeBreakCalls = 6, kProbeCriticalCalls = 7;
constexpr uint8_t kProbeCameBack = 0x80;  // its exit code after its call

struct DosProbe {
    Machine m;
    explicit DosProbe(const Profile& profile = Profile{}) : m(profile) { Install(m, "dosprobe", "PROBE.COM"); }
    RunResult Run(const std::string& tail) { return m.Run("C:\\PROBE.COM", " " + tail); }
    uint8_t Seen(int at) const { return m.PeekByte(0x40, uint16_t(0xF0 + at)); }
    uint16_t SeenWord(int at) const { return m.PeekWord(0x40, uint16_t(0xF0 + at)); }
    uint16_t ExitCode() { return m.Interrupt(0x21, Ax(0x4D00)).ax; }  // function 4Dh
    uint32_t Vector(uint8_t v) const {
        return uint32_t(m.PeekWord(0, uint16_t(v * 4 + 2))) << 16 | m.PeekWord(0, uint16_t(v * 4));
    }
    bool OnScreen(const std::string& text) const {
        for (const std::string& line : m.ScreenText())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The screen line under the first that holds text.
    std::string LineAfter(const std::string& text) const {
        for (int row = 0; row + 1 < m.Rows(); row++)
            if (m.ScreenLine(row).find(text) != std::string::npos) return m.ScreenLine(row + 1);
        return std::string(80, ' ');
    }
};

}  // namespace pcsim::test
