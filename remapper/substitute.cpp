// The hot-key callback: every remappable key a program is about to receive is
// taken out of the BIOS buffer and the table's code is fed in its place.
#include "remapper/remapper.h"
#include "resident/kernel.h"

// The first resident data word: going resident keeps the data from here on.
uint16_t SubstitutionList[3] = {FEED_LITERAL, 0, FEED_END};
RemapTable remapTable;
uint8_t PrivateStack[PRIVATE_STACK_BYTES] __attribute__((aligned(2)));

extern "C" void SubstituteKey(KeyCode key) {
    if (!IsRemappableKey(key)) {
        PassKeyThrough();
        return;
    }
    ReadKeyDirect();
    // Behind FEED_LITERAL even a reserved value is delivered as a key.
    SubstitutionList[1] = LookUpReplacement(remapTable, key);
    StartKeyFeed(SubstitutionList);
    WaitTicks(SUBSTITUTION_WAIT_TICKS);
}
