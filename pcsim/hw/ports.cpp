// I/O ports: each port to its device (the interrupt controller at 20h and 21h,
// the timer at 40h-43h, the speaker gate at 61h), and the CRT controller's
// index/data and status ports, which the machine keeps itself.
#include "pcsim/core.h"

namespace pcsim::detail {
namespace {

// Horizontal timing of the text display in time units: a 63.5 us line with
// the last 9 us in retrace; vertical retrace in the last 1.4 ms of 16.7 ms.
constexpr uint64_t kLine = 635, kLineRetrace = 90;
constexpr uint64_t kFrame = 166'833, kFrameRetrace = 14'000;

}  // namespace

uint8_t Core::PortIn(uint16_t port) {
    uint16_t crtcBase = Word(BDA_SEGMENT, BDA_CRTC_PORT);
    switch (port) {
    case 0x20: return pic.ReadCommand();
    case 0x21: return pic.imr;
    case 0x40: return pit.ReadChannel0(Now());
    case 0x42: return pit.ReadChannel2();
    case 0x60: return 0;
    case 0x61: return speaker.Read(InstructionTime() + skipped, pit.Divisor2());
    default: break;
    }
    if (port == crtcBase + 1) return crtcIndex < crtc.size() ? crtc[crtcIndex] : 0xFF;
    if (port == crtcBase) return crtcIndex;
    if (port == crtcBase + 6) {
        // Follows the instruction count, so retrace waits end in any time mode.
        uint64_t t = InstructionTime() + skipped;
        uint8_t status = 0;
        if (t % kLine >= kLine - kLineRetrace) status |= 0x01;
        if (t % kFrame >= kFrame - kFrameRetrace) status |= 0x09;
        return status;
    }
    return 0xFF;
}

void Core::PortOut(uint16_t port, uint8_t value) {
    uint16_t crtcBase = Word(BDA_SEGMENT, BDA_CRTC_PORT);
    switch (port) {
    case 0x20: pic.WriteCommand(value); return;
    case 0x21: pic.imr = value; return;
    case 0x43: pit.WriteControl(value, Now()); return;
    case 0x42:
        if (pit.WriteChannel2(value)) speaker.Retune(NowMs(), pit.Divisor2());
        return;
    case 0x61: speaker.Write(value, NowMs(), pit.Divisor2()); return;
    default: break;
    }
    if (port == crtcBase) crtcIndex = value & 0x1F;
    else if (port == crtcBase + 1 && crtcIndex < crtc.size()) crtc[crtcIndex] = value;
}

}  // namespace pcsim::detail
