// pcsim's unit of time, shared by the CPU and the devices that count with
// it, and the machine's clock: virtual time made of the instructions the CPU
// ran and the time it spent halted, or the wall clock for a terminal.
#pragma once

#include <chrono>
#include <cstdint>

namespace pcsim::detail {

// Time is counted in units of 100 ns, 10 million a virtual second; at the
// default speed one instruction takes one unit (Profile::instructionsPerSecond).
constexpr uint64_t kUnitsPerSecond = 10'000'000;

class Cpu;

// The ticks of the timer's channel 0 (18.2 a second) are counted here as
// they fall due; the interrupt controller gets them from the core.
class Clock {
public:
    Clock(const Cpu& cpu, uint64_t instructionsPerSecond);

    uint64_t Now() const;  // time units since boot
    double NowMs() const;
    // Virtual time, whatever clock the machine follows: the instructions
    // run and the time skipped while halted.
    uint64_t VirtualNow() const { return InstructionTime() + skipped_; }
    // Time units the instructions executed so far took at the profile's speed.
    uint64_t InstructionTime() const;
    // Instructions the profile's processor runs in that many time units (at least 1).
    uint64_t InstructionsIn(uint64_t units) const;
    static uint64_t TickTime(uint64_t tick);  // when the tick falls due
    // Virtual time passes without instructions (a halted CPU, a host that waits).
    void Skip(uint64_t units) { skipped_ += units; }

    bool RealTime() const { return realTime_; }
    // Follow the wall clock (on) or virtual time, the clock going on from
    // where it stood.
    void SetRealTime(bool on);

    uint64_t Ticks() const { return ticks_; }  // ticks fallen due since boot
    // Counts the ticks due by now; whether there was one.
    bool TakeDueTicks();

private:
    const Cpu& cpu_;
    uint64_t instructionsPerSecond_;
    uint64_t skipped_ = 0;  // time units spent halted
    bool realTime_ = false;
    std::chrono::steady_clock::time_point wallStart_;
    uint64_t ticks_ = 0;
};

}  // namespace pcsim::detail
