// The keyboard read's time limit (read_timeout.asm): while armed, the user
// timer tick counts down and, when the count runs out, puts READ_TIMEOUT_KEY
// into the BIOS key buffer, so that a read waiting for a key that never comes
// returns. read_timeout.inc holds the same number for NASM; the build checks it.
#pragma once

#include <stdint.h>

constexpr uint16_t READ_TIMEOUT_KEY = 0x0001;  // a code no keyboard produces (scan code 0)

extern "C" {
void InstallReadTimeout();
void RemoveReadTimeout();
void ArmReadTimeout(uint16_t ticks);  // a new count; 0 disarms, keeping the last count's outcome
uint8_t ReadTimedOut();               // 1 when the count ran out since it was last armed
}
