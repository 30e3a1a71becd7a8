// Host backend of the platform seam: every call is served by the attached
// pcsim machine. Memory and ports are the machine's; software interrupts run
// through a stub in guest memory, so that hooks in the IVT see them; service
// buffers are copied through a scratch area that DOS never hands out.
//
// Each call costs a little virtual time, so that host code which polls the
// BIOS tick count sees it move; timer interrupts that fall due are served
// whenever the host's interrupt flag is set.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "pcsim/machine.h"
#include "platform/video.h"

namespace platform {
namespace {

constexpr uint64_t kCallCost = 20;  // instructions' worth of time per call
constexpr uint16_t kScratch = pcsim::Machine::kScratchSegment;
constexpr uint16_t kBufferLimit = 0xF000;  // above it: the host's interrupt stack
constexpr uint16_t kStackTop = 0xFFFE;

pcsim::Machine* machine = nullptr;
uint16_t hostFlags = FLAG_IF;

struct Allocation {
    uint16_t offset, bytes;
};
std::vector<Allocation> live;

pcsim::Machine& M() {
    if (!machine) throw std::logic_error("platform: no pcsim machine attached");
    return *machine;
}

// Time passes for every call; due ticks reach the guest when interrupts are on.
pcsim::Machine& Call() {
    pcsim::Machine& m = M();
    m.Spend(kCallCost);
    if (hostFlags & FLAG_IF) m.ServeInterrupts();
    return m;
}

uint8_t& At(pcsim::Machine& m, uint16_t seg, uint16_t off) { return m.Memory()[pcsim::Machine::Linear(seg, off)]; }

// Stores into text video memory count as the guest's would: one per byte or
// word stored.
void CountVideo(pcsim::Machine& m, uint16_t seg, uint16_t off, uint32_t stores) {
    uint32_t a = pcsim::Machine::Linear(seg, off);
    if (a >= MONO_VIDEO_SEGMENT * 16u && a < VIDEO_MEMORY_END_SEGMENT * 16u) m.AddVideoStores(stores);
}

}  // namespace

namespace host {

void Attach(pcsim::Machine* m) {
    machine = m;
    hostFlags = FLAG_IF;
    live.clear();
    if (m) m->SetForegroundStack(kScratch, kStackTop);
}

pcsim::Machine* Attached() { return machine; }

}  // namespace host

uint8_t PeekByte(uint16_t seg, uint16_t off) { return Call().PeekByte(seg, off); }
uint16_t PeekWord(uint16_t seg, uint16_t off) { return Call().PeekWord(seg, off); }

void PokeByte(uint16_t seg, uint16_t off, uint8_t value) {
    pcsim::Machine& m = Call();
    m.PokeByte(seg, off, value);
    CountVideo(m, seg, off, 1);
}

void PokeWord(uint16_t seg, uint16_t off, uint16_t value) {
    pcsim::Machine& m = Call();
    m.PokeWord(seg, off, value);
    CountVideo(m, seg, off, 1);
}

// Byte by byte from low to high, offsets wrapping inside their segments, as
// REP MOVSB does.
void FarCopy(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t bytes) {
    pcsim::Machine& m = Call();
    CountVideo(m, dstSeg, dstOff, bytes);
    for (uint16_t i = 0; i < bytes; i++) At(m, dstSeg, uint16_t(dstOff + i)) = At(m, srcSeg, uint16_t(srcOff + i));
}

void FarFillWords(uint16_t seg, uint16_t off, uint16_t value, uint16_t count) {
    pcsim::Machine& m = Call();
    CountVideo(m, seg, off, count);
    for (uint16_t i = 0; i < count; i++) {
        At(m, seg, uint16_t(off + 2 * i)) = uint8_t(value);
        At(m, seg, uint16_t(off + 2 * i + 1)) = uint8_t(value >> 8);
    }
}

void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t bytes) {
    pcsim::Machine& m = Call();
    CountVideo(m, seg, off, bytes);
    const auto* p = static_cast<const uint8_t*>(src);
    for (uint16_t i = 0; i < bytes; i++) At(m, seg, uint16_t(off + i)) = p[i];
}

void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t bytes) {
    pcsim::Machine& m = Call();
    auto* p = static_cast<uint8_t*>(dst);
    for (uint16_t i = 0; i < bytes; i++) p[i] = At(m, seg, uint16_t(off + i));
}

uint8_t InByte(uint16_t port) { return Call().In(port); }
void OutByte(uint16_t port, uint8_t value) { Call().Out(port, value); }
void IoDelay() {}  // the emulated chips need no pause

void DisableInterrupts() {
    hostFlags &= uint16_t(~FLAG_IF);
    Call();
}

uint16_t SaveFlagsAndDisable() {
    uint16_t flags = uint16_t(hostFlags | FLAG_ALWAYS_ONE);
    DisableInterrupts();
    return flags;
}

void RestoreFlags(uint16_t flags) {
    hostFlags = uint16_t((hostFlags & ~FLAG_IF) | (flags & FLAG_IF));
    Call();
}

void EnableInterrupts() {
    hostFlags |= FLAG_IF;
    Call();
}

// Host code that halts lets time pass up to the next timer tick, which is then
// served, as a halted CPU would wake for it.
void WaitForInterrupt() {
    hostFlags |= FLAG_IF;
    M().SpendUntilNextTick();
    Call();
}

void Interrupt(uint8_t vector, Regs& regs) {
    pcsim::Machine& m = Call();
    if (!ServedVector(vector)) {  // as in real mode: no entry for it
        regs.flags |= FLAG_CF;
        return;
    }
    // The caller's status flags; IF is the host's.
    Regs in = regs;
    in.flags = uint16_t(regs.flags & STATUS_FLAGS);
    regs = m.Interrupt(vector, in, (hostFlags & FLAG_IF) != 0);
}

ServiceBuffer::ServiceBuffer(void* data, uint16_t bytes, BufferUse use)
    : data_(data), bytes_(bytes), use_(use), seg_(kScratch), off_(0) {
    pcsim::Machine& m = Call();
    uint32_t end = 0;
    for (const Allocation& a : live) end = std::max<uint32_t>(end, uint32_t(a.offset) + a.bytes);
    end = (end + 15) & ~15u;
    if (end + bytes > kBufferLimit) throw std::length_error("platform: service buffers exceed the scratch area");
    off_ = uint16_t(end);
    live.push_back(Allocation{off_, bytes});
    if (use != BufferUse::Out) std::memcpy(&At(m, seg_, off_), data, bytes);
    else std::memset(&At(m, seg_, off_), 0, bytes);
}

ServiceBuffer::~ServiceBuffer() {
    if (!machine) return;
    if (use_ != BufferUse::In) std::memcpy(data_, &At(*machine, seg_, off_), bytes_);
    auto it = std::find_if(live.begin(), live.end(), [&](const Allocation& a) { return a.offset == off_; });
    if (it != live.end()) live.erase(it);
}

uint16_t DataSegment() { return kScratch; }
uint16_t CodeSegment() { return kScratch; }

}  // namespace platform
