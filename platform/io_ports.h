// The PC's I/O ports that the programs and pcsim's devices use, named once.
#pragma once

#include <stdint.h>

enum : uint16_t {
    PIC_COMMAND_PORT = 0x20,     // the interrupt controller: end of interrupt, status reads
    PIC_MASK_PORT = 0x21,        // its interrupt mask
    TIMER_CHANNEL0_PORT = 0x40,  // the system clock's counter
    TIMER_CHANNEL2_PORT = 0x42,  // the speaker's counter
    TIMER_CONTROL_PORT = 0x43,   // mode, latch and read-back commands of the timer
    KEYBOARD_DATA_PORT = 0x60,   // the keyboard controller's output
    SYSTEM_CONTROL_PORT = 0x61,  // bits 0 and 1: timer channel 2's gate and the speaker
    MONO_CRTC_PORT = 0x3B4,      // CRT controller index of a monochrome adapter
    COLOUR_CRTC_PORT = 0x3D4,    // and of a colour one
};

// Written to PIC_COMMAND_PORT: the interrupt in service has ended.
constexpr uint8_t PIC_END_OF_INTERRUPT = 0x20;

// The adapter's status register (bit 3: vertical retrace) lies six ports
// above its CRT controller's index port.
constexpr uint16_t CRTC_STATUS_OFFSET = 6;

// CRT controller registers: the cursor's shape, the shown page's start (in
// characters) and the cursor's position (in characters from the start of
// video memory), each a high and a low byte; the programs move the cursor,
// pcsim's controller answers all of them.
enum : uint8_t {
    CRTC_CURSOR_START = 0x0A,  // CRTC_CURSOR_OFF, the first scan line in CRTC_SCAN_LINE_BITS
    CRTC_CURSOR_END = 0x0B,
    CRTC_START_HIGH = 0x0C,
    CRTC_START_LOW = 0x0D,
    CRTC_CURSOR_HIGH = 0x0E,
    CRTC_CURSOR_LOW = 0x0F,
};
constexpr uint8_t CRTC_CURSOR_OFF = 0x20, CRTC_SCAN_LINE_BITS = 0x1F;
