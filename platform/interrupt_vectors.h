// The interrupts the programs call, by name: one constant per line of
// interrupt_vectors.def, which the real-mode backend's entries and NASM's
// interrupt_vectors.inc read too, so each number is written once.
#pragma once

#include <stdint.h>

enum : uint8_t {
#define VECTOR(number, name) name = number,
#include "platform/interrupt_vectors.def"
#undef VECTOR
};

// The interrupt vector table at 0000:0000: a far pointer per vector, its
// offset and then, 2 above it, its segment.
constexpr uint16_t VECTOR_TABLE_SEGMENT = 0x0000, VECTOR_BYTES = 4;
constexpr uint16_t VectorOffset(uint16_t vector) { return static_cast<uint16_t>(vector * VECTOR_BYTES); }

// Hooked by the programs, never called through the platform seam
// (interrupt_vectors.inc holds the same two for NASM, checked by the build).
constexpr uint8_t TIMER_INTERRUPT = 0x08;
constexpr uint8_t USER_TICK_INTERRUPT = 0x1C;
// The other vectors a BIOS and DOS point at their own handlers.
constexpr uint8_t KEYBOARD_IRQ_INTERRUPT = 0x09;
constexpr uint8_t EQUIPMENT_INTERRUPT = 0x11;
constexpr uint8_t MEMORY_SIZE_INTERRUPT = 0x12;
constexpr uint8_t TERMINATE_INTERRUPT = 0x20;
constexpr uint8_t BREAK_KEY_INTERRUPT = 0x1B;     // the BIOS calls it for Ctrl-Break
constexpr uint8_t DOS_BREAK_INTERRUPT = 0x23;     // DOS calls it for a break it takes
constexpr uint8_t DOS_CRITICAL_INTERRUPT = 0x24;  // DOS calls it for a critical error
// Where DOS goes on once a program has ended; each PSP keeps it, with the
// two above, as they were when the program started.
constexpr uint8_t DOS_END_ADDRESS_INTERRUPT = 0x22;
