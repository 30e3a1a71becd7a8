// The error beep as the tests of every program count it: the 200 Hz tone
// (timer divisor 5965) sounded for its half second, 450 to 550 ms.
#pragma once

#include <cmath>
#include <cstddef>

#include "pcsim/machine.h"

namespace test_support {

inline bool IsErrorBeep(const pcsim::Tone& tone) {
    const double ms = tone.stopMs - tone.startMs;
    return std::lround(1193181.0 / tone.frequency) == 5965 && ms >= 450 && ms <= 550;
}

inline size_t ErrorBeeps(const pcsim::Machine& machine) {
    size_t n = 0;
    for (const pcsim::Tone& tone : machine.Tones()) n += IsErrorBeep(tone) ? 1 : 0;
    return n;
}

}  // namespace test_support
