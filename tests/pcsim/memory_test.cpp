// pcsim's own memory stays flat over long runs: a program that writes code a
// million times, and a million calls of the BIOS and DOS through the DOS
// programs' interrupt helper. Each test runs in a process of its own (ctest),
// so the peak resident size is this run's.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include "tests/pcsim/fixture.h"

namespace pcsim::test {
namespace {

constexpr long kLimitKb = 50 * 1024;

long PeakKb() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(MachineMemory, MillionCodeWritesStayUnder50MB) {
    Machine m;
    Install(m, "codewrites", "CODEWRIT.COM");
    RunResult r = m.Run("C:\\CODEWRIT.COM");
    ASSERT_EQ(r.stop, Stop::Exited) << r.error;
    EXPECT_LT(PeakKb(), kLimitKb);
}

TEST(MachineMemory, MillionHostCallsStayUnder50MB) {
    ProgramResult p = RunProgram(HOSTCALL_EXE, " 1000");
    ASSERT_EQ(p.run.stop, Stop::Exited) << p.run.error;
    EXPECT_EQ(p.output, "calls=1000000 ok=1000000 cf=1\r\n");
    EXPECT_LT(PeakKb(), kLimitKb);
}

}  // namespace
}  // namespace pcsim::test
