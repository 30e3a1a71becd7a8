// Ctrl-Break while the programs run, as they start and as they end: the
// program owns it, so it ends as it would have without it (exit code,
// output) and leaves the vectors as it would have; KEYCODES ends on it as on
// Esc with its timer hook taken out.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pcsim/machine.h"

namespace {

constexpr std::array<uint8_t, 7> kVectors{0x08, 0x16, 0x1B, 0x1C, 0x22, 0x23, 0x24};

std::array<uint32_t, kVectors.size()> Vectors(const pcsim::Machine& m) {
    std::array<uint32_t, kVectors.size()> v{};
    for (size_t i = 0; i < kVectors.size(); ++i) {
        v[i] = uint32_t(m.PeekWord(0, kVectors[i] * 4 + 2)) << 16 | m.PeekWord(0, kVectors[i] * 4);
    }
    return v;
}

void PutPrograms(pcsim::Machine& m) {
    m.PutHostFile("VORTREL.EXE", VORTREL_EXE);
    m.PutHostFile("KEYCODES.EXE", KEYCODES_EXE);
    m.PutHostFile("MCBLIST.EXE", MCBLIST_EXE);
    m.PutHostFile("SAMPLE.KBD", SAMPLE_KBD);
}

// What a program's run leaves: how it stopped, its exit code, its output
// (DOS's ^C echo of a break taken before the program's handlers were in
// place left out) and the vectors.
struct Outcome {
    pcsim::Stop stop;
    int exitCode;
    std::string output;
    std::array<uint32_t, kVectors.size()> vectors;
};

Outcome RunWithBreakAfter(const char* program, const char* tail, int ticks) {
    pcsim::Machine m;
    PutPrograms(m);
    m.SetRunLimit(20);
    if (ticks >= 0) m.QueueKeys({0x0000}, static_cast<uint32_t>(ticks));
    const pcsim::RunResult r = m.Run(program, tail);
    std::string output = m.TakeOutput();
    if (output.rfind("^C\r\n", 0) == 0) output.erase(0, 4);
    // DOS still answers once the program has ended.
    pcsim::Regs version;
    version.ax = 0x3000;
    EXPECT_NE(m.Interrupt(0x21, version).ax & 0xFF, 0);
    return {r.stop, r.exitCode, output, Vectors(m)};
}

struct ProgramCase {
    const char* name;
    const char* program;
    const char* tail;
    friend void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
};

class CtrlBreakAtStartAndEnd : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(CtrlBreakAtStartAndEnd, TheProgramEndsAsWithoutIt) {
    const ProgramCase& c = GetParam();
    const Outcome plain = RunWithBreakAfter(c.program, c.tail, -1);
    for (int ticks : {0, 1, 2, 3}) {
        SCOPED_TRACE("Ctrl-Break after " + std::to_string(ticks) + " ticks");
        const Outcome broken = RunWithBreakAfter(c.program, c.tail, ticks);
        EXPECT_EQ(broken.stop, plain.stop);
        EXPECT_EQ(broken.exitCode, plain.exitCode);
        EXPECT_EQ(broken.output, plain.output);
        EXPECT_EQ(broken.vectors, plain.vectors);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CtrlBreakAtStartAndEnd,
                         ::testing::Values(ProgramCase{"VortrelStatus", "C:\\VORTREL.EXE", " /S"},
                                           ProgramCase{"VortrelHelp", "C:\\VORTREL.EXE", " /?"},
                                           ProgramCase{"VortrelInstall", "C:\\VORTREL.EXE", " SAMPLE.KBD"},
                                           ProgramCase{"VortrelCheck", "C:\\VORTREL.EXE", " /C SAMPLE.KBD"},
                                           ProgramCase{"KeycodesHelp", "C:\\KEYCODES.EXE", " /?"},
                                           ProgramCase{"KeycodesScript", "C:\\KEYCODES.EXE", " 3B00 011B"},
                                           ProgramCase{"Mcblist", "C:\\MCBLIST.EXE", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// KEYCODES, /E and plain: Ctrl-Break ends it as Esc does, its key 0000
// shown, with the timer vector it hooked for its reads put back.
TEST(KeycodesCtrlBreak, EndsAsOnEscWithTheVectorsBack) {
    for (const char* tail : {" /E", ""}) {
        SCOPED_TRACE(tail);
        pcsim::Machine m;
        PutPrograms(m);
        const auto before = Vectors(m);
        ASSERT_EQ(m.Run("C:\\KEYCODES.EXE", tail).stop, pcsim::Stop::WaitingForInput);
        m.PressKey(0x3B00);
        ASSERT_EQ(m.Resume().stop, pcsim::Stop::WaitingForInput);
        m.PressCtrlBreak();
        const pcsim::RunResult r = m.Resume();
        ASSERT_EQ(r.stop, pcsim::Stop::Exited) << r.error;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(m.TakeOutput(), "Press keys; Esc ends.\r\n3B00\r\n0000\r\n");
        EXPECT_EQ(Vectors(m), before);
    }
}

}  // namespace
