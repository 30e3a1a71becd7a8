// Switching a resident copy's keyboard filter off for the run of a foreground
// program, and on again on the way out. Only the Enabled bit is touched, with
// interrupts disabled: Feeding belongs to the copy, which may change it at
// interrupt time, and a feed under way is still served while Enabled is clear.
#include "resident/remote_filter.h"

#include "platform/platform.h"
#include "resident/kernel_internal.h"
#include "resident/memory_chain.h"

using namespace platform;

namespace {

// The filter states a copy can be in; any other byte is no filter switch.
constexpr uint8_t FILTER_STATE_BITS = FILTER_ENABLED | FILTER_FEEDING;

uint16_t suspendedCopy = 0;  // code segment of the copy switched off, 0: none
uint16_t switchOffset = 0;   // where its state byte lies
StartupRoutine chainedExitHook = NoOperation;

// The copy still carries its header (it was not removed meanwhile) and names
// the same switch.
bool SuspendedCopyIsThere() {
    return PeekWord(suspendedCopy, HEADER_SIGNATURE) == CODE_SIGNATURE &&
           PeekWord(suspendedCopy, HEADER_FILTER_SWITCH) == switchOffset;
}

void ResumeThenChainedExit() {
    ResumeResidentFilter();
    chainedExitHook();
}

uint16_t IdentifierWord(const IdentityDescriptor& program, uint16_t at) {
    return Word(static_cast<uint8_t>(program.identifier[at + 1]), static_cast<uint8_t>(program.identifier[at]));
}

}  // namespace

bool SuspendResidentFilter(const IdentityDescriptor& program) {
    if (suspendedCopy) return true;
    const uint16_t x = FindProgramCopy(IdentifierWord(program, 0), IdentifierWord(program, 2));
    if (!x || PeekWord(x, HEADER_VERSION) != program.version) return false;
    const uint16_t at = PeekWord(x, HEADER_FILTER_SWITCH);
    if (at < CODE_HEADER_BYTES) return false;  // an older copy: no switch named
    InterruptGuard guard;
    const uint8_t state = PeekByte(x, at);
    if (state & ~FILTER_STATE_BITS) return false;
    if (!(state & FILTER_ENABLED)) return true;
    PokeByte(x, at, static_cast<uint8_t>(state & ~FILTER_ENABLED));
    suspendedCopy = x;
    switchOffset = at;
    chainedExitHook = ExitHook;
    ExitHook = ResumeThenChainedExit;
    return true;
}

void ResumeResidentFilter() {
    if (!suspendedCopy) return;
    InterruptGuard guard;
    if (SuspendedCopyIsThere()) {
        PokeByte(suspendedCopy, switchOffset,
                 static_cast<uint8_t>(PeekByte(suspendedCopy, switchOffset) | FILTER_ENABLED));
    }
    suspendedCopy = 0;
}
