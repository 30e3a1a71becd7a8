// KEYCODES waiting for a key in pcsim: the wait halts between peeks, so the
// machine spends next to nothing while no key comes, and a key still arrives
// at once, also one that a resident VORTREL feeds after its peek delay.
#include <gtest/gtest.h>

#include <string>

#include "pcsim/machine.h"
#include "tests/support/idle_wait.h"
#include "tests/support/key_file_bytes.h"

namespace {

// A key file whose only change is F1 giving the key code 2C1Ah.
std::string F1GivesCtrlZ() { return test_support::KeyFileBytes({}, {{0x3B, 0x2C1A}}); }

TEST(KeycodesWait, HaltsWhileNoKeyComesAndTakesAFedKeyAtOnce) {
    for (bool resident : {false, true}) {
        SCOPED_TRACE(resident ? "VORTREL resident" : "alone");
        pcsim::Machine m;
        m.PutHostFile("KEYCODES.EXE", KEYCODES_EXE);
        m.PutHostFile("VORTREL.EXE", VORTREL_EXE);
        m.PutFile("F1.KBD", F1GivesCtrlZ());
        if (resident) {  // resident here or, having moved itself into upper memory, there
            const pcsim::RunResult installed = m.Run("C:\\VORTREL.EXE", " F1.KBD");
            ASSERT_TRUE(installed.stop == pcsim::Stop::Resident || installed.stop == pcsim::Stop::Exited)
                << installed.error;
            ASSERT_EQ(installed.exitCode, 0);
        }
        m.TakeOutput();
        ASSERT_EQ(m.Run("C:\\KEYCODES.EXE", " /E").stop, pcsim::Stop::WaitingForInput);

        test_support::ExpectIdleWaitThenKey(m, 0x3B00);
        const std::string shown = std::string("Press keys; Esc ends.\r\n") + (resident ? "2C1A" : "3B00") + "\r\n";
        EXPECT_EQ(m.Output(), shown) << "the key is shown before the wait goes on";
        m.PressKey(0x011B);
        ASSERT_EQ(m.Resume().stop, pcsim::Stop::Exited);
        EXPECT_EQ(m.TakeOutput(), shown + "011B\r\n");
    }
}

}  // namespace
