// Switching the keyboard filter on and resetting the keystroke feeder. Only
// the foreground calls them, before the program goes resident, so they stay
// behind with the transient code. FilterState and PassThrough live in the code
// segment, where the interrupt-time code reads them through CS.
#include "platform/platform.h"
#include "resident/kernel_internal.h"
#include "resident/startup.h"

using namespace platform;

void ResetKeyFeed() {
    InterruptGuard guard;
    const uint16_t state = Offset16(&FilterState);
    PokeByte(CodeSegment(), state, static_cast<uint8_t>(PeekByte(CodeSegment(), state) & ~FILTER_FEEDING));
    FeedPosition = 0;
}

void EnableKeyFilter() {
    InterruptGuard guard;
    const uint16_t state = Offset16(&FilterState);
    PokeByte(CodeSegment(), state, static_cast<uint8_t>(PeekByte(CodeSegment(), state) | FILTER_ENABLED));
    PokeByte(CodeSegment(), Offset16(&PassThrough), 0);
    // The header names the switch, so that a foreground program can turn the
    // resident copy's remaps off for its own run (resident/remote_filter.h).
    PokeWord(CodeSegment(), HEADER_FILTER_SWITCH, state);
}

void UseExtendedPeeks() { PokeByte(CodeSegment(), Offset16(&PeekFunction), 0x11); }

void SetFeedMode(uint8_t bits) {
    const uint16_t mode = Offset16(&FeedMode);
    PokeByte(CodeSegment(), mode, static_cast<uint8_t>(PeekByte(CodeSegment(), mode) | bits));
}
