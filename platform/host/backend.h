// Host backend of the platform seam: the same calls, served by a pcsim machine.
// A test attaches a machine (platform::host::Attach) before it calls portable code.
// Implemented in platform/host/backend.cpp (library platform_host).
#pragma once

namespace pcsim { class Machine; }

namespace platform {

uint8_t PeekByte(uint16_t seg, uint16_t off);
uint16_t PeekWord(uint16_t seg, uint16_t off);
void PokeByte(uint16_t seg, uint16_t off, uint8_t value);
void PokeWord(uint16_t seg, uint16_t off, uint16_t value);
void FarCopy(uint16_t dstSeg, uint16_t dstOff, uint16_t srcSeg, uint16_t srcOff, uint16_t bytes);
void FarFillWords(uint16_t seg, uint16_t off, uint16_t value, uint16_t count);
void CopyToFar(uint16_t seg, uint16_t off, const void* src, uint16_t bytes);
void CopyFromFar(void* dst, uint16_t seg, uint16_t off, uint16_t bytes);

uint8_t InByte(uint16_t port);
void OutByte(uint16_t port, uint8_t value);

inline void IoDelay() {}   // the emulated chips need no pause

uint16_t SaveFlagsAndDisable();
void RestoreFlags(uint16_t flags);
void DisableInterrupts();
void EnableInterrupts();

void Interrupt(uint8_t vector, Regs& regs);

class ServiceBuffer {
public:
    ServiceBuffer(void* data, uint16_t bytes, BufferUse use);
    ~ServiceBuffer();
    ServiceBuffer(const ServiceBuffer&) = delete;
    ServiceBuffer& operator=(const ServiceBuffer&) = delete;
    uint16_t Segment() const { return seg_; }
    uint16_t Offset() const { return off_; }
private:
    void* data_;
    uint16_t bytes_;
    BufferUse use_;
    uint16_t seg_, off_;
};

uint16_t DataSegment();
uint16_t CodeSegment();

namespace host {
// Serve every platform call from this machine (nullptr detaches).
void Attach(pcsim::Machine* machine);
pcsim::Machine* Attached();
}  // namespace host

}  // namespace platform
