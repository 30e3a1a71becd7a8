// The machine as the system's code sees it. One interface, two backends:
// real mode (inline assembly, PLATFORM_REALMODE defined) and host (a pcsim machine).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace platform {

// Register set for a software interrupt. Every field goes in and comes back out.
struct Regs {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es, flags;
};

enum : uint16_t {
    FLAG_CF = 0x0001,
    FLAG_ZF = 0x0040,
    FLAG_IF = 0x0200,
    FLAG_DF = 0x0400,
};

constexpr uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w); }
constexpr uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
constexpr uint16_t Word(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>(hi << 8 | lo); }

// How a DOS or BIOS service uses a buffer of the program's data.
enum class BufferUse : uint8_t { In, Out, InOut };

}  // namespace platform

#if defined(PLATFORM_REALMODE)
#include "platform/realmode/backend.h"
#else
#include "platform/host/backend.h"
#endif

namespace platform {

// Interrupts disabled for the guard's lifetime; the interrupt flag then goes
// back to what it was.
class InterruptGuard {
public:
    InterruptGuard() : saved_(SaveFlagsAndDisable()) {}
    ~InterruptGuard() { RestoreFlags(saved_); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
private:
    uint16_t saved_;
};

}  // namespace platform

// Both backends provide, in namespace platform:
//
//   uint8_t  PeekByte(uint16_t seg, uint16_t off);
//   uint16_t PeekWord(uint16_t seg, uint16_t off);
//   void     PokeByte(uint16_t seg, uint16_t off, uint8_t value);
//   void     PokeWord(uint16_t seg, uint16_t off, uint16_t value);
//   void     FarCopy(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t bytes);
//   void     FarFillWords(uint16_t seg, uint16_t off, uint16_t value, uint16_t count);
//   void     CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t bytes);
//   void     CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t bytes);
//
//   uint8_t  InByte(uint16_t port);
//   void     OutByte(uint16_t port, uint8_t value);
//   void     IoDelay();                  // a pause between accesses to one chip
//
//   uint16_t SaveFlagsAndDisable();      // returns FLAGS, then CLI
//   void     RestoreFlags(uint16_t flags); // IF back as it was
//   void     DisableInterrupts();
//   void     EnableInterrupts();
//
//   void     Interrupt(uint8_t vector, Regs& regs);  // INT n; all fields in and out
//
//   class    ServiceBuffer(void* data, uint16_t bytes, BufferUse use);
//            .Segment(), .Offset(): where the service sees the bytes. Real mode:
//            the buffer itself (DS:data). Host: a guest scratch copy, filled on
//            construction (In, InOut) and copied back on destruction (Out, InOut).
//            Keep it alive for as long as the service may use the address (a DTA
//            set with 1Ah stays in use until it is set again).
//
//   uint16_t DataSegment();   // segment of the program's data (DS)
//   uint16_t CodeSegment();   // segment of the program's code (CS)
