// Reading and peeking keys through the BIOS keyboard service (interrupt 16h).
#pragma once

#include <stdint.h>

// 0 when no key is waiting, else the waiting key code without taking it; a
// waiting code of 0 is reported as NO_KEY_ZERO so that 0 always means none.
uint16_t PeekKey();
constexpr uint16_t NO_KEY_ZERO = 0xFFFF;

// Waits until PeekKey reports a key, leaving it waiting. Between peeks that
// find none it gives the time back (to a multitasking host, to DOS's idle
// call, then halts until the next interrupt), so a waiting program costs
// the machine nothing while a key still arrives at once.
void WaitForKey();

// Waits for a key as WaitForKey does, then takes it and returns its code.
// The index argument lets ReadKey serve as the line input field's key source;
// it is not used.
uint16_t ReadKey(uint16_t* index = nullptr);

// Nonzero when the BIOS has the extended keyboard functions: a test key stored
// with function 05h comes back within 16 reads. Keys typed ahead are taken and
// discarded on the way.
uint16_t DetectEnhancedKeyboard();

// From now on PeekKey and ReadKey use functions 11h and 10h instead of 01h and
// 00h (the editor calls it when DetectEnhancedKeyboard says yes).
void UseExtendedKeyFunctions();
