// INT 21h calls from a test, with names and buffers in scratch memory.
#pragma once

#include <string>

#include "tests/pcsim/fixture.h"

namespace pcsim::test {

constexpr uint16_t kScratch = Machine::kScratchSegment;

// Calls INT 21h with DS:DX (and ES:DI for rename) pointing at names in scratch memory.
struct Dos {
    Machine& m;
    Regs Call(Regs r) { return m.Interrupt(0x21, r); }
    uint16_t Put(uint16_t off, const std::string& s) {
        m.WriteMemory(Machine::Linear(kScratch, off), s.c_str(), s.size() + 1);
        return off;
    }
    Regs WithName(uint16_t ax, const std::string& name, uint16_t cx = 0) {
        Regs r = Ax(ax);
        r.ds = kScratch;
        r.dx = Put(0x100, name);
        r.cx = cx;
        return Call(r);
    }
    Regs Io(uint16_t ax, uint16_t handle, uint16_t count, uint16_t off = 0x1000) {
        Regs r = Ax(ax);
        r.bx = handle;
        r.cx = count;
        r.ds = kScratch;
        r.dx = off;
        return Call(r);
    }
    int Error(const Regs& r) { return (r.flags & kCF) ? r.ax : 0; }
};

}  // namespace pcsim::test
