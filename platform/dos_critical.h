// DOS's critical-error interrupt (INT 24h): what the handler gets and what
// it answers. AH describes the failed operation, AL the drive (0 A:), the low
// byte of DI the error; the handler answers in AL.
#pragma once

#include <stdint.h>

#include "platform/interrupt_vectors.h"

// AH: bit 0 a write; bits 1-2 the area of the disk; bits 3-5 the answers
// allowed besides Abort; bit 7 not a disk (a character device).
enum : uint8_t {
    DOS_CRITICAL_WRITE = 0x01,
    DOS_CRITICAL_AREA_FAT = 0x02,
    DOS_CRITICAL_AREA_DIRECTORY = 0x04,
    DOS_CRITICAL_AREA_DATA = 0x06,
    DOS_CRITICAL_FAIL_ALLOWED = 0x08,
    DOS_CRITICAL_RETRY_ALLOWED = 0x10,
    DOS_CRITICAL_IGNORE_ALLOWED = 0x20,
    DOS_CRITICAL_NOT_DISK = 0x80,
};

// DI: the error.
enum : uint8_t {
    DOS_CRITICAL_WRITE_PROTECTED = 0x00,
    DOS_CRITICAL_NOT_READY = 0x02,
};

// AL on return.
enum : uint8_t {
    DOS_CRITICAL_IGNORE = 0,
    DOS_CRITICAL_RETRY = 1,
    DOS_CRITICAL_ABORT = 2,
    DOS_CRITICAL_FAIL = 3,
};
