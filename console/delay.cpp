// Millisecond delays timed by the machine's clock: the BIOS tick count and,
// for what lies below one tick, the count of timer channel 0, so that a delay
// lasts as long on a fast machine as on a slow one.
#include "console/timing.h"
#include "platform/bios_data.h"
#include "platform/io_ports.h"
#include "platform/platform.h"

uint16_t loopsPerMs = DEFAULT_LOOPS_PER_MS;

namespace {

constexpr uint8_t LATCH_CHANNEL0 = 0x00;             // counter latch command, channel 0
constexpr uint8_t READ_BACK_CHANNEL0_STATUS = 0xE2;  // read-back: the status of channel 0 only
constexpr uint32_t COUNTS_PER_WRAP = 65536;
// More ticks than this between two readings is no delay's doing: the clock
// was set. The longest delay, 65,535 ms, is 1,194 ticks.
constexpr uint32_t MOST_TICKS_BETWEEN_READINGS = 2048;
// A count that reads the same this often in a row has stopped: the chip
// counts 1.19 million times a second, and readings soon lie thousands of
// key-buffer looks apart (the pace below).
constexpr uint16_t STOPPED_READINGS = 1024;
constexpr uint32_t PACE_FEWEST_COUNTS = 64, PACE_MOST_COUNTS = 256;
constexpr uint16_t PACE_MOST_POLLS = 0x4000;
constexpr uint8_t TIMER_IRQ_BIT = 0x01;

// One BIOS tick is 54.925 ms = 3680 / 67 ms.
constexpr uint32_t TICK_MS_NUMERATOR = 3680;
constexpr uint32_t TICK_MS_DENOMINATOR = 67;

bool calibrated = false;
bool fixedDelay = false;
bool countsByOne = false;  // channel 0 in mode 2: one wrap a tick, at the tick
// A halt is begun only this many clocks (0.86 ms) or more after a tick, so
// that the tick count read before it is never one whose tick is still being
// served, and only when the delay ends this much or more after the next
// tick (the tick's handler takes a moment).
constexpr uint16_t CLOCKS_AFTER_TICK_BEFORE_HALT = 1024;

struct ClockReading {
    uint16_t count;  // channel 0, counting down
    uint32_t tick;   // the BIOS tick count
};

// The latch command and the two bytes it holds, and the two words of the tick
// count, are read with interrupts held back, so that no interrupt handler's
// own timer access falls between them and no tick between the words; the
// interrupt flag then goes back to what it was.
ClockReading ReadClock() {
    platform::InterruptGuard quiet;
    platform::OutByte(TIMER_CONTROL_PORT, LATCH_CHANNEL0);
    platform::IoDelay();
    const uint8_t low = platform::InByte(TIMER_CHANNEL0_PORT);
    platform::IoDelay();
    const uint8_t high = platform::InByte(TIMER_CHANNEL0_PORT);
    const uint32_t tick = platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT) |
                          uint32_t(platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT + 2)) << 16;
    return ClockReading{platform::Word(high, low), tick};
}

// Timer counts since it was started, from channel 0: every reading adds what
// the count went down since the last one, across its wrap. Should readings
// ever lie more than one wrap apart (a long interrupt handler, a host that
// stopped the machine), the ticks counted meanwhile put the lost wraps back.
// Works with interrupts disabled too, when the tick count stands still.
class Stopwatch {
public:
    Stopwatch() : last_(ReadClock()) {}

    // afterHalt: the machine halted since the last reading, which was taken
    // where MaySleep allowed it.
    uint32_t Read(bool afterHalt) {
        const ClockReading now = ReadClock();
        uint32_t counted = static_cast<uint16_t>(last_.count - now.count);
        uint32_t ticks = now.tick >= last_.tick ? now.tick - last_.tick : now.tick + BDA_TICKS_PER_DAY - last_.tick;
        if (afterHalt && ticks != 0 && ticks <= MOST_TICKS_BETWEEN_READINGS) {
            // Counting by one, the count wraps at each tick: the clocks left
            // to the first tick, the whole ticks between, the clocks since the
            // last. Exact however late the halted machine got to run again.
            counted = Clocks(last_.count) + (ticks - 1) * COUNTS_PER_WRAP + (COUNTS_PER_WRAP - Clocks(now.count));
        } else if (ticks > 1 && ticks <= MOST_TICKS_BETWEEN_READINGS) {
            // At least ticks - 1 whole ticks went by.
            const uint32_t least = (ticks - 1) * (loopsPerMs * TICK_MS_NUMERATOR / TICK_MS_DENOMINATOR);
            if (counted < least) counted += (least - counted + COUNTS_PER_WRAP - 1) / COUNTS_PER_WRAP * COUNTS_PER_WRAP;
        }
        sameReadings_ = now.count == last_.count ? static_cast<uint16_t>(sameReadings_ + 1) : 0;
        last_ = now;
        elapsed_ += counted;
        return elapsed_;
    }

    static uint32_t Clocks(uint16_t count) { return count == 0 ? COUNTS_PER_WRAP : count; }

    bool Stopped() const { return sameReadings_ == STOPPED_READINGS; }

    // True when the machine may halt until the next interrupt with `counts`
    // still to wait: channel 0 counts by one and wraps at the tick, so the
    // reading after the halt tells the time from the tick count and the
    // count (Read), and the tick comes before the delay's end. In mode 3 the
    // count wraps twice a tick, and the count alone could not tell which half.
    bool MaySleep(uint32_t counts) const {
        const uint32_t left = Clocks(last_.count);  // to the next tick
        return countsByOne && left <= COUNTS_PER_WRAP - CLOCKS_AFTER_TICK_BEFORE_HALT &&
               counts > left + CLOCKS_AFTER_TICK_BEFORE_HALT;
    }

private:
    ClockReading last_;
    uint32_t elapsed_ = 0;
    uint16_t sameReadings_ = 0;
};

// Halts until the next interrupt (and says so) when one is sure to come within
// a tick: the interrupt flag was set by the caller and the timer's interrupt
// is not masked at the interrupt controller. In the interruptible form a key already waiting
// (seen with interrupts disabled, so that none can slip in unseen before the
// HLT) keeps it from halting. HLT under a V86 memory manager traps to the
// manager, which halts (or returns at once) on the program's behalf; either
// way the next reading of the clock decides.
bool SleepUntilInterrupt(uint16_t head) {
    const uint16_t flags = platform::SaveFlagsAndDisable();
    const bool tickComes = (flags & platform::FLAG_IF) && (platform::InByte(PIC_MASK_PORT) & TIMER_IRQ_BIT) == 0;
    const bool keyWaits = !fixedDelay && platform::PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL) != head;
    if (tickComes && !keyWaits) {
        platform::WaitForInterrupt();
        return true;
    }
    platform::RestoreFlags(flags);
    return false;
}

// In mode 3 (square wave, what most BIOSes set up) channel 0's count goes down
// by two at every input clock, in mode 2 (rate generator) by one. The 8254's
// read-back command tells the mode; an answer that is not in the form the
// BIOS leaves (low then high byte, binary, mode 2 or 3) is taken as mode 3.
bool CountsByTwo() {
    uint8_t status;
    {
        platform::InterruptGuard quiet;
        platform::OutByte(TIMER_CONTROL_PORT, READ_BACK_CHANNEL0_STATUS);
        platform::IoDelay();
        status = platform::InByte(TIMER_CHANNEL0_PORT);
    }
    constexpr uint8_t ACCESS_AND_BCD = 0x31, LOW_THEN_HIGH = 0x30;
    const uint8_t mode = (status >> 1) & 3;  // modes 6 and 7 are 2 and 3 again
    if ((status & ACCESS_AND_BCD) != LOW_THEN_HIGH || mode < 2) return true;
    return mode == 3;
}

}  // namespace

void CalibrateDelay() {
    if (calibrated) return;
    platform::EnableInterrupts();
    fixedDelay = (loopsPerMs & 1) != 0;
    countsByOne = !CountsByTwo();
    loopsPerMs = countsByOne ? TIMER_COUNTS_PER_MS : 2 * TIMER_COUNTS_PER_MS;
    calibrated = true;
}

uint16_t DelayMs(uint16_t n) {
    if (n == 0) return 0;
    const uint16_t head = platform::PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD);
    const uint32_t counts = uint32_t(n) * loopsPerMs;
    // Up to the last tick before its end the delay sleeps from one interrupt
    // to the next where the clock allows it (Stopwatch::MaySleep) instead of
    // reading the clock all the time; the rest is read out to the end.
    // Between two readings it looks at the key buffer `pace` times, a number
    // kept such that readings lie some 64 to 256 timer counts apart (50 to 200
    // microseconds): as exact as a delay needs, without a flood of timer
    // accesses on a fast machine.
    Stopwatch watch;
    uint32_t done = 0;
    uint16_t pace = 1;
    bool slept = false;
    for (;;) {
        const uint32_t before = done;
        done = watch.Read(slept);
        slept = false;
        if (done >= counts || watch.Stopped()) return 0;
        if (done - before < PACE_FEWEST_COUNTS && pace < PACE_MOST_POLLS) pace = static_cast<uint16_t>(pace * 2);
        else if (done - before > PACE_MOST_COUNTS && pace > 1) pace = static_cast<uint16_t>(pace / 2);
        // Interruptible form: a key is waiting when the tail differs from the
        // head seen at the start; the millisecond under way counts as not waited.
        for (uint16_t look = 0; look < pace; ++look) {
            if (!fixedDelay && platform::PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL) != head)
                return static_cast<uint16_t>(n - done / loopsPerMs);
        }
        if (watch.MaySleep(counts - done)) slept = SleepUntilInterrupt(head);
    }
}
