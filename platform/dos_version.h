// The running DOS's major version (INT 21h 30h), asked where a program's
// choice depends on it: the program path behind argv[0] (DOS 3 on), the
// create-unique call (DOS 3 on), upper memory (DOS 5 on).
#pragma once

#include <stdint.h>

#include "platform/dos_functions.h"
#include "platform/platform.h"

inline uint8_t DosMajorVersion() {
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_VERSION);
    platform::Interrupt(DOS_INTERRUPT, r);
    return platform::Lo(r.ax);
}
