// A program waiting for a key, as the user's machine sees it: five seconds
// without a key cost a few hundred instructions a tick (a wait that kept
// peeking would run 50 million), and a key pressed then is taken before the
// next tick. The program stands in its wait when called.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "pcsim/machine.h"

namespace test_support {

inline void ExpectIdleWaitThenKey(pcsim::Machine& m, uint16_t key) {
    const uint64_t before = m.Instructions();
    ASSERT_EQ(m.AdvanceTime(5000).stop, pcsim::Stop::TimeReached);
    EXPECT_LT(m.Instructions() - before, 200'000u);
    const double pressed = m.VirtualMs();
    m.PressKey(key);
    ASSERT_EQ(m.Resume().stop, pcsim::Stop::WaitingForInput);  // the next wait
    EXPECT_LT(m.VirtualMs() - pressed, 5.0) << "no key waits for the next tick";
}

}  // namespace test_support
