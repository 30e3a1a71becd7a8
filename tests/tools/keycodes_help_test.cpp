// KEYCODES /? in pcsim: the usage text through DOS and exit code 0, instead of
// the empty line it printed when /? was taken for an option it skips.
#include <gtest/gtest.h>

#include "pcsim/machine.h"

namespace {

TEST(KeycodesHelp, UsageThroughDosAndExitCodeZero) {
    for (const char* tail : {" /?", " /? 3B00"}) {
        SCOPED_TRACE(tail);
        const auto result = pcsim::RunProgram(KEYCODES_EXE, tail);
        ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
        EXPECT_EQ(result.run.exitCode, 0);
        const std::string& out = result.output;
        EXPECT_EQ(out.rfind("KEYCODES shows the key codes a program receives", 0), 0u) << out;
        EXPECT_NE(out.find("\r\n  KEYCODES /?                  shows this text\r\n"), std::string::npos);
        EXPECT_EQ(out.find("3B00>"), std::string::npos);
    }
}

// A word that starts with '/' but is neither /E nor /P is no option: it is
// reported like any other word that is no code, not skipped in silence.
TEST(KeycodesScript, AnUnknownSwitchIsABadCode) {
    const auto result = pcsim::RunProgram(KEYCODES_EXE, " /X 3B00 /e");
    ASSERT_EQ(result.run.stop, pcsim::Stop::Exited) << result.run.error;
    EXPECT_EQ(result.run.exitCode, 0);
    EXPECT_EQ(result.output, "/X>bad code\r\n3B00>3B00\r\n");
}

}  // namespace
