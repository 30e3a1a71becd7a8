// pcsim's unit of time, shared by the CPU and the devices that count with it.
#pragma once

#include <cstdint>

namespace pcsim::detail {

// Time is counted in units of 100 ns, 10 million a virtual second; at the
// default speed one instruction takes one unit (Profile::instructionsPerSecond).
constexpr uint64_t kUnitsPerSecond = 10'000'000;

}  // namespace pcsim::detail
