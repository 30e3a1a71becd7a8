// Virtual time from executed instructions at the profile's speed, and the
// wall clock for a machine that runs in real time.
#include "pcsim/hw/clock.h"

#include <algorithm>

#include "pcsim/hw/cpu.h"
#include "platform/timer.h"

namespace pcsim::detail {

// Derives time from the CPU's instruction count plus the skipped units, or from the steady clock
// measured against a start point. Switching modes adjusts whichever of the two the new mode reads,
// and timer ticks are counted by comparing the current time with their due times.
Clock::Clock(const Cpu& cpu, uint64_t instructionsPerSecond)
    : cpu_(cpu), instructionsPerSecond_(instructionsPerSecond), wallStart_(std::chrono::steady_clock::now()) {}

uint64_t Clock::InstructionTime() const {
    const uint64_t rate = instructionsPerSecond_;
    if (rate == kUnitsPerSecond || rate == 0) return cpu_.Executed();
    // The product needs 128 bits: 64 would overflow after about 1.8 trillion instructions.
    return uint64_t((unsigned __int128)cpu_.Executed() * kUnitsPerSecond / rate);
}

uint64_t Clock::InstructionsIn(uint64_t units) const {
    const uint64_t rate = instructionsPerSecond_;
    if (rate == kUnitsPerSecond || rate == 0) return std::max<uint64_t>(units, 1);
    // At 5 million instructions a second, one unit divides down to 0 and is raised to 1.
    return std::max<uint64_t>(uint64_t((unsigned __int128)units * rate / kUnitsPerSecond), 1);
}

uint64_t Clock::Now() const {
    if (!realTime_) return InstructionTime() + skipped_;
    auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - wallStart_).count();
    return uint64_t(ns) / (1'000'000'000 / kUnitsPerSecond);
}

double Clock::NowMs() const { return double(Now()) * 1000.0 / double(kUnitsPerSecond); }

// Computed from tick zero each time, so rounding down does not accumulate.
uint64_t Clock::TickTime(uint64_t tick) { return tick * 65536 * kUnitsPerSecond / TIMER_CLOCK_HZ; }

void Clock::SetRealTime(bool on) {
    if (on == realTime_) return;
    // Keep the clock continuous across the switch.
    uint64_t now = Now();
    realTime_ = on;
    if (on) {
        wallStart_ =
            std::chrono::steady_clock::now() - std::chrono::nanoseconds(now * (1'000'000'000 / kUnitsPerSecond));
    } else {
        skipped_ = now > InstructionTime() ? now - InstructionTime() : 0;
    }
}

bool Clock::TakeDueTicks() {
    const uint64_t now = Now();
    bool due = false;
    // A long skip can pass several ticks; each is counted, but the caller gets a single true.
    while (now >= TickTime(ticks_ + 1)) {
        ticks_++;
        due = true;
    }
    return due;
}

}  // namespace pcsim::detail
