// The hot-key callback: every remappable key a program is about to receive is
// taken out of the BIOS buffer and the table's code is fed in its place.
#include "platform/platform.h"
#include "remapper/remapper.h"
#include "resident/kernel.h"
#include "resident/startup.h"

// The first resident data word: going resident keeps the data from here on.
uint16_t SubstitutionList[3] = {FEED_LITERAL, 0, FEED_END};
uint8_t PrivateStack[PRIVATE_STACK_BYTES] __attribute__((aligned(2)));

extern "C" void SubstituteKey(KeyCode key) {
    if (!IsRemappableKey(key)) {
        PassKeyThrough();
        return;
    }
    ReadKeyDirect();
    // Behind FEED_LITERAL even a reserved value is delivered as a key.
    // The table lies in the resident copy's own PSP (ResidentTableOf).
    const uint16_t psp = static_cast<uint16_t>(platform::CodeSegment() - CODE_SEGMENT_ABOVE_PSP);
    SubstitutionList[1] = platform::PeekWord(psp, static_cast<uint16_t>(PSP_TAIL + RemapSlot(KeyScan(key)) * 2));
    StartKeyFeed(SubstitutionList);
    WaitTicks(SUBSTITUTION_WAIT_TICKS);
}
