// Delays timed by the machine's clock (the BIOS tick count and timer channel
// 0), and speaker tones on timer channel 2.
#pragma once

#include <stdint.h>

#include "platform/timer.h"

// Timer counts per millisecond that DelayMs waits for. Starts at the build
// default and is replaced once by CalibrateDelay with what channel 0 counts in
// a millisecond as the BIOS set it up.
extern uint16_t loopsPerMs;

constexpr uint16_t DEFAULT_LOOPS_PER_MS = 161;

// Reads how timer channel 0 counts (by one or by two at each clock) and sets
// loopsPerMs from it. The delay form is chosen here too: an odd loopsPerMs
// before calibration makes every later delay run its full length (fixed
// form), an even one keeps delays interruptible by a waiting key. Runs once;
// later calls do nothing.
void CalibrateDelay();

// Waits n milliseconds. Returns the milliseconds not waited: in the
// interruptible form a waiting key ends the delay at once (the current
// millisecond counts as not waited); the fixed form always returns 0.
// Interrupts may be enabled or disabled; the delay leaves them as they are.
uint16_t DelayMs(uint16_t n);

// Tones. TIMER_CLOCK_HZ (1,193,181 Hz) is the timer's input clock; frequencies
// below 19 Hz give divisor 0, which the timer counts as 65,536 (the lowest
// tone, about 18.2 Hz).
constexpr uint16_t TIMER_COUNTS_PER_MS = TIMER_CLOCK_HZ / 1000;  // counting by one
uint16_t ToneDivisor(uint16_t hertz);
void StartTone(uint16_t hertz);
void StopTone();
void PlayTone(uint16_t hertz, uint16_t milliseconds);

// The one error sound of both programs: 200 Hz for 500 ms.
constexpr uint16_t ERROR_BEEP_HZ = 200;
constexpr uint16_t ERROR_BEEP_MS = 500;
void ErrorBeep();
