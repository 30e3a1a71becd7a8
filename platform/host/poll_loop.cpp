// Host form of the delay routines' counting loop: the same polls, through the
// platform seam, so that the machine's memory decides when they end.
#include "console/timing.h"
#include "platform/platform.h"

extern "C" uint32_t PollWhileEqual(uint16_t seg, uint16_t off, uint16_t value, uint32_t polls) {
    for (uint32_t left = polls; left != 0; --left) {
        if (platform::PeekWord(seg, off) != value) return left;
    }
    return 0;
}
