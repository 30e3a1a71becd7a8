// The BIOS services by number: the functions (AH) of INT 16h, 15h and 10h that
// the programs, the tools and pcsim's BIOS use, named once for all of them.
// bios_functions.inc holds the same names for NASM; the build checks that the
// two agree (check_inc_numbers).
#pragma once

#include <stdint.h>

// INT 16h, the keyboard. The extended functions are the plain ones with
// BIOS_KEY_EXTENDED set (10h read, 11h peek, 12h shift state); a function
// with a bit of BIOS_KEY_OTHER_FUNCTIONS set is none of 00h, 01h, 10h, 11h.
enum : uint8_t {
    BIOS_KEY_READ = 0x00,
    BIOS_KEY_PEEK = 0x01,  // also the bit that tells 01h and 11h from 00h and 10h
    BIOS_KEY_SHIFT_STATE = 0x02,
    BIOS_KEY_STORE = 0x05,  // CX = the key; AL = 0 stored, 1 buffer full
    BIOS_KEY_EXTENDED = 0x10,
    BIOS_KEY_EXTENDED_READ = BIOS_KEY_EXTENDED | BIOS_KEY_READ,
    BIOS_KEY_EXTENDED_PEEK = BIOS_KEY_EXTENDED | BIOS_KEY_PEEK,
    BIOS_KEY_EXTENDED_SHIFT_STATE = BIOS_KEY_EXTENDED | BIOS_KEY_SHIFT_STATE,
    BIOS_KEY_OTHER_FUNCTIONS = 0xEE,
};

// INT 15h, AX = 9002h: device busy (90h), the keyboard (02h), announced
// before a read waits, so that a multitasker can run something else. A
// function the BIOS lacks sets CF and AH = BIOS_SYSTEM_UNSUPPORTED.
constexpr uint8_t BIOS_SYSTEM_DEVICE_BUSY = 0x90, BIOS_BUSY_KEYBOARD = 0x02, BIOS_SYSTEM_UNSUPPORTED = 0x86;
constexpr uint16_t BIOS_KEYBOARD_WAIT = BIOS_SYSTEM_DEVICE_BUSY << 8 | BIOS_BUSY_KEYBOARD;

// INT 10h, the video services.
enum : uint8_t {
    BIOS_VIDEO_SET_MODE = 0x00,
    BIOS_VIDEO_SET_CURSOR_SHAPE = 0x01,
    BIOS_VIDEO_SET_CURSOR_POSITION = 0x02,
    BIOS_VIDEO_READ_CURSOR = 0x03,
    BIOS_VIDEO_SELECT_PAGE = 0x05,
    BIOS_VIDEO_SCROLL_UP = 0x06,
    BIOS_VIDEO_SCROLL_DOWN = 0x07,
    BIOS_VIDEO_READ_CELL = 0x08,         // character and attribute at the cursor
    BIOS_VIDEO_WRITE_CELLS = 0x09,       // character and attribute, CX times
    BIOS_VIDEO_WRITE_CHARACTERS = 0x0A,  // character only, CX times
    BIOS_VIDEO_TELETYPE = 0x0E,
    BIOS_VIDEO_READ_MODE = 0x0F,
    BIOS_VIDEO_ALTERNATE_SELECT = 0x12,     // BL = BIOS_VIDEO_EGA_INFO
    BIOS_VIDEO_DISPLAY_COMBINATION = 0x1A,  // AL = 0: read
    BIOS_VIDEO_EGA_INFO = 0x10,
};
// Set in the mode of BIOS_VIDEO_SET_MODE: the video memory is kept as it is;
// BIOS_VIDEO_READ_MODE gives the mode back with it.
constexpr uint8_t BIOS_VIDEO_KEEP_MEMORY = 0x80;
