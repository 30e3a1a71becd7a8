// The machine as the system's code sees it. One interface, two backends:
// real mode (inline assembly, PLATFORM_REALMODE defined) and host (a pcsim machine).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/cpu_flags.h"
#include "platform/interrupt_vectors.h"
#include "platform/regs.h"

namespace platform {

constexpr uint8_t Lo(uint16_t w) { return static_cast<uint8_t>(w); }
constexpr uint8_t Hi(uint16_t w) { return static_cast<uint8_t>(w >> 8); }
constexpr uint16_t Word(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>(hi << 8 | lo); }

// The vectors Interrupt serves: the real-mode backend has a fixed entry for
// each (platform/realmode/interrupt.asm). Any other vector only sets CF.
inline constexpr uint8_t INTERRUPT_VECTORS[] = {
#define VECTOR(number, service) number,
#include "platform/interrupt_vectors.def"
#undef VECTOR
};

constexpr bool ServedVector(uint8_t vector) {
    for (uint8_t v : INTERRUPT_VECTORS)
        if (v == vector) return true;
    return false;
}

// How a DOS or BIOS service uses a buffer of the program's data.
enum class BufferUse : uint8_t { In, Out, InOut };

}  // namespace platform

// Every platform call, declared once for both backends. The real-mode backend
// defines them inline (each is a few instructions); the host backend defines
// them out of line in host_backend/backend.cpp, over a pcsim machine. A
// backend whose definition differs from a declaration here does not compile.
#if defined(PLATFORM_REALMODE)
#define PLATFORM_CALL inline
#else
#define PLATFORM_CALL
#endif

namespace platform {

// Memory anywhere in the first megabyte.
PLATFORM_CALL uint8_t PeekByte(uint16_t seg, uint16_t off);
PLATFORM_CALL uint16_t PeekWord(uint16_t seg, uint16_t off);
PLATFORM_CALL void PokeByte(uint16_t seg, uint16_t off, uint8_t value);
PLATFORM_CALL void PokeWord(uint16_t seg, uint16_t off, uint16_t value);
PLATFORM_CALL void FarCopy(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t bytes);
PLATFORM_CALL void FarFillWords(uint16_t seg, uint16_t off, uint16_t value, uint16_t count);
PLATFORM_CALL void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t bytes);
PLATFORM_CALL void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t bytes);

// I/O ports.
PLATFORM_CALL uint8_t InByte(uint16_t port);
PLATFORM_CALL void OutByte(uint16_t port, uint8_t value);
PLATFORM_CALL void IoDelay();  // a pause between accesses to one chip

// The interrupt flag.
PLATFORM_CALL uint16_t SaveFlagsAndDisable();     // returns FLAGS, then CLI
PLATFORM_CALL void RestoreFlags(uint16_t flags);  // IF back as it was
PLATFORM_CALL void DisableInterrupts();
PLATFORM_CALL void EnableInterrupts();
// STI; HLT: enables interrupts and sleeps until the next one (a key, a timer
// tick). STI holds interrupts back for one more instruction, so one that is
// already due wakes the HLT instead of slipping in before it.
PLATFORM_CALL void WaitForInterrupt();

// INT n; every field of regs goes in and comes back out (INTERRUPT_VECTORS only).
PLATFORM_CALL void Interrupt(uint8_t vector, Regs& regs);

PLATFORM_CALL uint16_t DataSegment();  // segment of the program's data (DS)
PLATFORM_CALL uint16_t CodeSegment();  // segment of the program's code (CS)

}  // namespace platform

#if defined(PLATFORM_REALMODE)
#include "platform/realmode/backend.h"
#else
#include "platform/host/backend.h"
#endif

namespace platform {

// class ServiceBuffer(void* data, uint16_t bytes, BufferUse use), defined by
// each backend: .Segment(), .Offset() say where the service sees the bytes.
// Real mode: the buffer itself (DS:data). Host: a guest scratch copy, filled on
// construction (In, InOut) and copied back on destruction (Out, InOut). Keep it
// alive for as long as the service may use the address (a DTA set with 1Ah
// stays in use until it is set again).
template <class Buffer>
concept ServiceBufferContract = requires(void* data, uint16_t bytes, BufferUse use, const Buffer& buffer) {
    Buffer(data, bytes, use);
    requires __is_same(decltype(buffer.Segment()), uint16_t);
    requires __is_same(decltype(buffer.Offset()), uint16_t);
};
static_assert(ServiceBufferContract<ServiceBuffer>, "the backend's ServiceBuffer breaks the platform contract");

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
