// The programmable interval timer's input clock, the same on every PC: the
// programs' tones and delays count with it, and so does pcsim's timer.
#pragma once

#include <stdint.h>

constexpr uint32_t TIMER_CLOCK_HZ = 1193181;
