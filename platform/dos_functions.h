// The DOS services by number: the INT 21h functions (AH) and
// the subfunctions (AL) that the programs, the tools and pcsim's DOS use,
// named once for all of them.
#pragma once

#include <stdint.h>

#include "platform/interrupt_vectors.h"  // DOS_INTERRUPT

enum : uint8_t {
    DOS_FN_READ_CHARACTER = 0x01,  // waits, echoes, checks for Ctrl-Break
    DOS_FN_WRITE_CHARACTER = 0x02,
    DOS_FN_DIRECT_CONSOLE = 0x06,  // DL=FFh: input without waiting (ZF set: none); else output DL
    DOS_FN_DIRECT_INPUT = 0x07,    // waits, no echo, no Ctrl-Break check
    DOS_FN_READ_NO_ECHO = 0x08,    // waits, no echo, checks for Ctrl-Break
    DOS_FN_WRITE_STRING = 0x09,    // up to '$'
    DOS_FN_READ_LINE = 0x0A,       // DS:DX: maximum, count, characters, CR
    DOS_FN_INPUT_STATUS = 0x0B,    // AL=FFh: a character is there
    DOS_FN_FLUSH_AND_READ = 0x0C,  // empties the type-ahead, then function AL (01h, 06h-08h, 0Ah)
    DOS_FN_SET_DTA = 0x1A,
    DOS_FN_SET_VECTOR = 0x25,
    DOS_FN_GET_DTA = 0x2F,
    DOS_FN_VERSION = 0x30,
    DOS_FN_KEEP = 0x31,        // terminate and stay resident
    DOS_FN_BREAK_FLAG = 0x33,  // with the subfunctions DOS_BREAK_*
    DOS_FN_GET_VECTOR = 0x35,
    DOS_FN_FREE_SPACE = 0x36,
    DOS_FN_CREATE = 0x3C,
    DOS_FN_OPEN = 0x3D,
    DOS_FN_CLOSE = 0x3E,
    DOS_FN_READ = 0x3F,
    DOS_FN_WRITE = 0x40,
    DOS_FN_DELETE = 0x41,
    DOS_FN_SEEK = 0x42,
    DOS_FN_ATTRIBUTES = 0x43,
    DOS_FN_IOCTL = 0x44,
    DOS_FN_DUPLICATE = 0x45,
    DOS_FN_FORCE_DUPLICATE = 0x46,
    DOS_FN_ALLOCATE = 0x48,
    DOS_FN_FREE = 0x49,
    DOS_FN_RESIZE = 0x4A,
    DOS_FN_EXIT = 0x4C,
    DOS_FN_EXIT_CODE = 0x4D,  // AH the DOS_EXIT_* type, AL the code, of the last program that ended
    DOS_FN_FIND_FIRST = 0x4E,
    DOS_FN_FIND_NEXT = 0x4F,
    DOS_FN_SET_PSP = 0x50,
    DOS_FN_GET_PSP = 0x51,
    DOS_FN_LIST_OF_LISTS = 0x52,
    DOS_FN_RENAME = 0x56,
    DOS_FN_EXTENDED_ERROR = 0x59,
    DOS_FN_MEMORY_STRATEGY = 0x58,  // with the subfunctions DOS_STRATEGY_*
    DOS_FN_CREATE_UNIQUE = 0x5A,
    DOS_FN_GET_PSP_3 = 0x62,  // the same as 51h, documented from DOS 3 on
};

// Function 58h: the allocation strategy and the upper-memory link.
enum : uint8_t {
    DOS_STRATEGY_GET = 0x00,
    DOS_STRATEGY_SET = 0x01,
    DOS_STRATEGY_GET_UPPER_LINK = 0x02,
    DOS_STRATEGY_SET_UPPER_LINK = 0x03,
};

// The strategy itself (BL of 5801h): the fit in the low six bits (only
// these three are valid), and with upper memory linked, where it comes in:
// upper memory only or first, never both.
enum : uint8_t {
    DOS_FIT_FIRST = 0x00,
    DOS_FIT_BEST = 0x01,
    DOS_FIT_LAST = 0x02,
    DOS_FIT_MASK = 0x3F,
    DOS_FIT_UPPER_ONLY = 0x40,
    DOS_FIT_UPPER_FIRST = 0x80,
    DOS_FIT_UPPER_MASK = 0xC0,
};

// Function 33h: the BREAK state (DL 0 off, 1 on) and the boot drive (DL 1: A:).
enum : uint8_t {
    DOS_BREAK_GET = 0x00,
    DOS_BREAK_SET = 0x01,
    DOS_BREAK_BOOT_DRIVE = 0x05,
};

// Function 44h: device information; the logical drive map of a drive that
// has more than one letter (BL the drive, 1 A:; AL the letter that last
// used it, 0 when it has only one).
enum : uint8_t {
    DOS_IOCTL_GET_DEVICE_INFORMATION = 0x00,
    DOS_IOCTL_SET_DEVICE_INFORMATION = 0x01,
    DOS_IOCTL_GET_DRIVE_MAP = 0x0E,
    DOS_IOCTL_SET_DRIVE_MAP = 0x0F,
};

// The low byte of the device-information word of 4400h (DX): bit 7 tells a
// character device from a file, and the other bits are a device's state.
constexpr uint16_t DOS_DEVICE_STANDARD_INPUT = 0x0001, DOS_DEVICE_STANDARD_OUTPUT = 0x0002, DOS_DEVICE_NUL = 0x0004,
                   DOS_DEVICE_FAST_OUTPUT = 0x0010, DOS_DEVICE_BINARY = 0x0020, DOS_DEVICE_NOT_AT_END = 0x0040,
                   DOS_DEVICE_CHARACTER = 0x0080;

// How a program ended, in AH of function 4Dh.
enum : uint8_t {
    DOS_EXIT_NORMAL = 0,
    DOS_EXIT_BREAK = 1,     // Ctrl-Break: INT 23h asked for the end
    DOS_EXIT_CRITICAL = 2,  // the critical-error handler answered Abort
    DOS_EXIT_RESIDENT = 3,
};

// A function and subfunction as one AX value.
constexpr uint16_t DosAx(uint8_t function, uint8_t subfunction = 0) {
    return static_cast<uint16_t>(function << 8 | subfunction);
}
