// Millisecond busy-wait calibrated against the BIOS timer tick.
#include "console/timing.h"
#include "platform/bios_data.h"
#include "platform/platform.h"

uint16_t loopsPerMs = DEFAULT_LOOPS_PER_MS;

namespace {

constexpr uint32_t PASS_POLLS = 65536;
constexpr uint16_t MAX_PASSES = 20;

// One BIOS tick is 54.925 ms = 3680 / 67 ms.
constexpr uint32_t TICK_MS_NUMERATOR = 3680;
constexpr uint32_t TICK_MS_DENOMINATOR = 67;

bool calibrated = false;
bool fixedDelay = false;

// Polls the tick count from `tick` on in passes of PASS_POLLS, at most
// MAX_PASSES; returns the polls done before it changed (all of them when it
// never did) and whether it changed.
uint32_t PollsUntilTickChanges(uint16_t tick, bool& changed) {
    uint32_t count = 0;
    for (uint16_t pass = 0; pass < MAX_PASSES; ++pass) {
        uint32_t left = PollWhileEqual(BDA_SEGMENT, BDA_TICK_COUNT, tick, PASS_POLLS);
        count += PASS_POLLS - left;
        if (left != 0) {
            changed = true;
            return count;
        }
    }
    changed = false;
    return count;
}

}  // namespace

uint16_t LoopsPerMsFromCount(uint32_t count) {
    uint32_t product = count * TICK_MS_DENOMINATOR;
    // The quotient must fit in 16 bits: a high word of the dividend at or above
    // the divisor is cut to just below it.
    if ((product >> 16) >= TICK_MS_NUMERATOR) {
        product = ((TICK_MS_NUMERATOR - 1) << 16) | (product & 0xFFFF);
    }
    uint16_t loops = static_cast<uint16_t>(product / TICK_MS_NUMERATOR);
    return loops == 0 ? 1 : loops;
}

void CalibrateDelay() {
    if (calibrated) return;
    platform::EnableInterrupts();
    uint16_t before = loopsPerMs;
    bool changed = false;
    PollsUntilTickChanges(platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), changed);
    if (!changed) {
        loopsPerMs = FALLBACK_LOOPS_PER_MS;
    } else {
        uint32_t count = PollsUntilTickChanges(platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT), changed);
        loopsPerMs = LoopsPerMsFromCount(count);
    }
    fixedDelay = (before & 1) != 0;
    calibrated = true;
}

uint16_t DelayMs(uint16_t n) {
    uint16_t head = platform::PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD);
    for (uint16_t left = n; left != 0; --left) {
        if (!fixedDelay) {
            // A key is waiting when the tail differs from the head seen at the start.
            if (PollWhileEqual(BDA_SEGMENT, BDA_BUFFER_TAIL, head, loopsPerMs) != 0) return left;
            continue;
        }
        // Fixed form: the same polls, watching the head pointer, which only a
        // read moves; should something read a key meanwhile, the polls go on.
        uint32_t polls = loopsPerMs;
        while ((polls = PollWhileEqual(BDA_SEGMENT, BDA_BUFFER_HEAD, head, polls)) != 0) {
            head = platform::PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD);
        }
    }
    return 0;
}
