// Busy-wait delays calibrated against the BIOS timer tick, and speaker tones
// on timer channel 2.
#pragma once

#include <stdint.h>

// Polling passes per millisecond used by DelayMs. Starts at the build default
// and is replaced once by CalibrateDelay.
extern uint16_t loopsPerMs;

constexpr uint16_t DEFAULT_LOOPS_PER_MS = 161;
constexpr uint16_t FALLBACK_LOOPS_PER_MS = 896;   // the tick count never moved

// Measures the polls of one BIOS tick and sets loopsPerMs from it. The delay
// form is chosen here too: an odd loopsPerMs before calibration makes every
// later delay run its full length (fixed form), an even one keeps delays
// interruptible by a waiting key. Runs once; later calls do nothing.
void CalibrateDelay();

// loopsPerMs for a count of polls measured over one tick (54.925 ms):
// count * 67 / 3680, kept within 16 bits, at least 1.
uint16_t LoopsPerMsFromCount(uint32_t count);

// Busy-waits n milliseconds. Returns the milliseconds not waited: in the
// interruptible form a waiting key ends the delay at once (the current
// millisecond counts as not waited); the fixed form always returns 0.
uint16_t DelayMs(uint16_t n);

// Tones. 1,193,181 Hz is the timer's input clock; frequencies below 19 Hz give
// divisor 0, which the timer counts as 65,536 (the lowest tone, about 18.2 Hz).
constexpr uint32_t TIMER_CLOCK_HZ = 1193181;
uint16_t ToneDivisor(uint16_t hertz);
void StartTone(uint16_t hertz);
void StopTone();
void PlayTone(uint16_t hertz, uint16_t milliseconds);

// The one error sound of both programs: 200 Hz for 500 ms.
constexpr uint16_t ERROR_BEEP_HZ = 200;
constexpr uint16_t ERROR_BEEP_MS = 500;
void errorBeep();

// The counting loop that CalibrateDelay measures and DelayMs runs. Polls the
// word at seg:off up to `polls` times (at most 65,536) while it equals `value`.
// Returns the polls left when a poll found a different value, that poll
// included (1 to polls), or 0 when every poll found the value.
// Real mode: a tiny NASM loop whose cost per poll is fixed; host: C++ over the
// platform seam.
extern "C" uint32_t PollWhileEqual(uint16_t seg, uint16_t off, uint16_t value, uint32_t polls);
