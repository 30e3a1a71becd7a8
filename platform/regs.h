// The register set of a software interrupt, as the system's code passes it to
// Interrupt and as pcsim's machine takes it from a host.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// Every field goes in and comes back out; a set made without values is all
// zeros.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0, flags = 0;
};

// Its layout as the real-mode backend's NASM code reads it (platform/regs.inc).
enum : uint16_t {
    REGS_AX = offsetof(Regs, ax),
    REGS_BX = offsetof(Regs, bx),
    REGS_CX = offsetof(Regs, cx),
    REGS_DX = offsetof(Regs, dx),
    REGS_SI = offsetof(Regs, si),
    REGS_DI = offsetof(Regs, di),
    REGS_BP = offsetof(Regs, bp),
    REGS_DS = offsetof(Regs, ds),
    REGS_ES = offsetof(Regs, es),
    REGS_FLAGS = offsetof(Regs, flags),
};

}  // namespace platform
