// Real-mode backend of the platform seam: inline assembly for g++ -m16.
// Far accesses go through FS, which g++ never uses, so no register it relies
// on (DS = SS = ES) changes. The calls are declared in platform.h and defined
// here inline: each is a few instructions.
#pragma once

namespace platform {

inline uint8_t PeekByte(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}

inline uint16_t PeekWord(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0" : "=r"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}

inline void PokeByte(uint16_t seg, uint16_t off, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%w1)" : : "r"(seg), "b"(off), "q"(value) : "memory");
}

inline void PokeWord(uint16_t seg, uint16_t off, uint16_t value) {
    asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%w1)" : : "r"(seg), "b"(off), "r"(value) : "memory");
}

// Byte copy, low to high, between any two segments (DS and ES are restored).
inline void FarCopy(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t bytes) {
    asm volatile(
        "pushw %%ds\n\tpushw %%es\n\t"
        "movw %w0, %%es\n\tmovw %w1, %%ds\n\t"
        "cld\n\trep movsb\n\t"
        "popw %%es\n\tpopw %%ds"
        : "+r"(dstSeg), "+r"(srcSeg), "+D"(dstOff), "+S"(srcOff), "+c"(bytes)
        :
        : "memory");
}

inline void FarFillWords(uint16_t seg, uint16_t off, uint16_t value, uint16_t count) {
    asm volatile("pushw %%es\n\tmovw %w0, %%es\n\tcld\n\trep stosw\n\tpopw %%es"
                 : "+r"(seg), "+D"(off), "+c"(count)
                 : "a"(value)
                 : "memory");
}

inline uint16_t DataSegment() {
    uint16_t s;
    asm volatile("movw %%ds, %0" : "=r"(s));
    return s;
}

inline uint16_t CodeSegment() {
    uint16_t s;
    asm volatile("movw %%cs, %0" : "=r"(s));
    return s;
}

inline void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t bytes) {
    FarCopy(seg, off, DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(src)), bytes);
}

inline void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t bytes) {
    FarCopy(DataSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(dst)), seg, off, bytes);
}

inline uint8_t InByte(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "d"(port));
    return v;
}

inline void OutByte(uint16_t port, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "d"(port)); }

// Gives the bus a moment between two accesses to the same chip.
inline void IoDelay() { asm volatile("jmp 1f\n1:" ::: "memory"); }

inline uint16_t SaveFlagsAndDisable() {
    uint16_t f;
    asm volatile("pushfw\n\tpopw %0\n\tcli" : "=r"(f) : : "memory");
    return f;
}

inline void RestoreFlags(uint16_t flags) {
    if (flags & FLAG_IF) asm volatile("sti" : : : "memory");
    else asm volatile("cli" : : : "memory");
}

inline void DisableInterrupts() { asm volatile("cli" : : : "memory"); }
inline void EnableInterrupts() { asm volatile("sti" : : : "memory"); }
inline void WaitForInterrupt() { asm volatile("sti\n\thlt" : : : "memory"); }

// INT n with a full register set. The vector number must be a constant in the
// instruction, so the call goes through fixed entries in the NASM part of the
// backend (platform/realmode/interrupt.asm), one per vector the programs call:
// those of platform/interrupt_vectors.def. Another vector only sets CF in regs.flags.
extern "C" void RealModeInterrupt(uint8_t vector, Regs* regs);

inline void Interrupt(uint8_t vector, Regs& regs) { RealModeInterrupt(vector, &regs); }

// In real mode the program's data already are where DOS and the BIOS can see them.
class ServiceBuffer {
public:
    ServiceBuffer(void* data, uint16_t, BufferUse) : off_(static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data))) {}
    uint16_t Segment() const { return DataSegment(); }
    uint16_t Offset() const { return off_; }

private:
    uint16_t off_;
};

}  // namespace platform
