// The BIOS data area: the segment and the offsets in it that the programs, the
// tools and pcsim's own BIOS read and write. NASM code takes the same names
// from platform/bios_data.inc; the numbers are pinned against it at the end.
#pragma once

#include <stdint.h>

constexpr uint16_t BDA_SEGMENT = 0x0040;

// Equipment (interrupt 11h) and memory size (interrupt 12h).
constexpr uint16_t BDA_EQUIPMENT = 0x10;  // word: equipment list
// Its bits: a floppy drive, the initial video mode in bits 4-5, and the
// number of floppy drives less one in bits 6-7.
constexpr uint16_t BDA_EQUIPMENT_FLOPPY = 0x0001;
constexpr uint16_t BDA_EQUIPMENT_TWO_FLOPPIES = 0x0040;
constexpr uint16_t BDA_EQUIPMENT_VIDEO_BITS = 0x0030;
constexpr uint16_t BDA_EQUIPMENT_VIDEO_COLOUR_80 = 0x0020;
constexpr uint16_t BDA_EQUIPMENT_VIDEO_MONO = 0x0030;
constexpr uint16_t BDA_MEMORY_KB = 0x13;  // word: conventional memory in KB

// Keyboard. The flag bytes at 17h and 18h are read and written as one word too.
constexpr uint16_t BDA_KEYBOARD_FLAGS = 0x17;      // byte: shift and lock states
constexpr uint16_t BDA_KEYBOARD_FLAGS_2 = 0x18;    // byte: left Ctrl and Alt, keys held down
constexpr uint16_t BDA_BUFFER_HEAD = 0x1A;         // word: offset of the next key to read
constexpr uint16_t BDA_BUFFER_TAIL = 0x1C;         // word: offset of the next free slot
constexpr uint16_t BDA_DEFAULT_BUFFER = 0x1E;      // the buffer's 16 slots at power-on
constexpr uint16_t BDA_DEFAULT_BUFFER_END = 0x3E;  // just behind them
constexpr uint16_t BDA_BUFFER_START = 0x80;        // word: offset of the buffer's first slot
constexpr uint16_t BDA_BUFFER_END = 0x82;          // word: offset just behind its last slot
constexpr uint16_t BDA_KEYBOARD_STATUS = 0x96;     // byte: enhanced keyboard state
constexpr uint8_t BDA_ENHANCED_KEYBOARD = 0x10;    // its bit: a 101/102-key keyboard
// The keys held down that INT 16h 12h reports: left Ctrl and Alt, SysRq and
// the three lock keys in BDA_KEYBOARD_FLAGS_2, right Ctrl and Alt in
// BDA_KEYBOARD_STATUS.
constexpr uint8_t BDA_LEFT_CTRL_ALT_DOWN = 0x03, BDA_SYS_REQ_DOWN = 0x04, BDA_LOCK_KEYS_DOWN = 0x70;
constexpr uint8_t BDA_RIGHT_CTRL_ALT_DOWN = 0x0C;

// Video.
constexpr uint16_t BDA_VIDEO_MODE = 0x49;        // byte
constexpr uint16_t BDA_COLUMNS = 0x4A;           // word
constexpr uint16_t BDA_PAGE_BYTES = 0x4C;        // word: size of one display page
constexpr uint16_t BDA_PAGE_START = 0x4E;        // word: offset of the active page
constexpr uint16_t BDA_CURSOR_POSITIONS = 0x50;  // 8 words, one a page: row high, column low
constexpr uint16_t BDA_CURSOR_SHAPE = 0x60;      // word: end line low, start line high
constexpr uint16_t BDA_ACTIVE_PAGE = 0x62;       // byte
constexpr uint16_t BDA_CRTC_PORT = 0x63;         // word: 3D4h colour, 3B4h monochrome
constexpr uint16_t BDA_MODE_CONTROL = 0x65;      // byte: the mode control register's value
constexpr uint16_t BDA_ROWS_MINUS_ONE = 0x84;    // byte
constexpr uint16_t BDA_CHARACTER_HEIGHT = 0x85;  // word: scan lines per character

// Timer and break.
constexpr uint16_t BDA_TICK_COUNT = 0x6C;         // dword: ticks since midnight
constexpr uint16_t BDA_MIDNIGHT = 0x70;           // byte: set when the count passed midnight
constexpr uint32_t BDA_TICKS_PER_DAY = 0x1800B0;  // the count goes back to 0 there
constexpr uint16_t BDA_BREAK_FLAG = 0x71;         // byte: bit 7 set by Ctrl+Break
constexpr uint8_t BDA_BREAK_SEEN = 0x80;

// platform/bios_data.inc holds the same names for NASM; the build compiles
// each of its numbers against the constant here (platform/CMakeLists.txt).
