// I/O ports: each port to its device (the interrupt controller at 20h and 21h,
// the timer at 40h-43h, the speaker gate at 61h, the CRT controller at the
// base the BIOS data area names). A port no device answers reads FFh.
#include "pcsim/core.h"

namespace pcsim::detail {
namespace {

constexpr int kCrtcLastPort = 6;  // the status port, base + 6

}  // namespace

uint8_t Core::PortIn(uint16_t port) {
    uint16_t crtcBase = Word(BDA_SEGMENT, BDA_CRTC_PORT);
    switch (port) {
    case 0x20: return pic.ReadCommand();
    case 0x21: return pic.imr;
    case 0x40: return pit.ReadChannel0(clock.Now());
    case 0x42: return pit.ReadChannel2();
    case 0x60: return 0;
    case 0x61: return speaker.Read(clock.VirtualNow(), pit.Divisor2());
    default: break;
    }
    // The CRT controller's ports follow its base in the BIOS data area.
    const int offset = int(port) - int(crtcBase);
    if (offset >= 0 && offset <= kCrtcLastPort) return crtc.Read(uint16_t(offset), clock.VirtualNow());
    return 0xFF;
}

void Core::PortOut(uint16_t port, uint8_t value) {
    uint16_t crtcBase = Word(BDA_SEGMENT, BDA_CRTC_PORT);
    switch (port) {
    case 0x20: pic.WriteCommand(value); return;
    case 0x21: pic.imr = value; return;
    case 0x43: pit.WriteControl(value, clock.Now()); return;
    case 0x42:
        if (pit.WriteChannel2(value)) speaker.Retune(clock.NowMs(), pit.Divisor2());
        return;
    case 0x61: speaker.Write(value, clock.NowMs(), pit.Divisor2()); return;
    default: break;
    }
    const int offset = int(port) - int(crtcBase);
    if (offset >= 0 && offset <= kCrtcLastPort) crtc.Write(uint16_t(offset), value);
}

}  // namespace pcsim::detail
