// The bits of the 8086 FLAGS register, named once for the programs, the
// platform seam and pcsim.
#pragma once

#include <stdint.h>

namespace platform {

enum : uint16_t {
    FLAG_CF = 0x0001,
    FLAG_ALWAYS_ONE = 0x0002,  // bit 1: the 8086 keeps it set whatever is written
    FLAG_PF = 0x0004,
    FLAG_AF = 0x0010,
    FLAG_ZF = 0x0040,
    FLAG_SF = 0x0080,
    FLAG_TF = 0x0100,
    FLAG_IF = 0x0200,
    FLAG_DF = 0x0400,
    FLAG_OF = 0x0800,
    // What a caller of Interrupt may pass in and gets back; IF, DF and TF stay
    // the caller's own.
    STATUS_FLAGS = FLAG_CF | FLAG_PF | FLAG_AF | FLAG_ZF | FLAG_SF | FLAG_OF,
};

}  // namespace platform
