// I/O ports: each port to its device (the interrupt controller at 20h and 21h,
// the timer at 40h-43h, the speaker gate at 61h, the CRT controller at the
// base the BIOS data area names). A port no device answers reads FFh.
#include "pcsim/core.h"
#include "platform/io_ports.h"

namespace pcsim::detail {
namespace {

constexpr int kCrtcLastPort = CRTC_STATUS_OFFSET;

}  // namespace

uint8_t Core::PortIn(uint16_t port) {
    uint16_t crtcBase = Word(BDA_SEGMENT, BDA_CRTC_PORT);
    switch (port) {
    case PIC_COMMAND_PORT: return pic.ReadCommand();
    case PIC_MASK_PORT: return pic.imr;
    case TIMER_CHANNEL0_PORT: return pit.ReadChannel0(clock.Now());
    case TIMER_CHANNEL2_PORT: return pit.ReadChannel2();
    case KEYBOARD_DATA_PORT: return 0;
    case SYSTEM_CONTROL_PORT: return speaker.Read(clock.VirtualNow(), pit.Divisor2());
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
    case PIC_COMMAND_PORT: pic.WriteCommand(value); return;
    case PIC_MASK_PORT: pic.imr = value; return;
    case TIMER_CONTROL_PORT: pit.WriteControl(value, clock.Now()); return;
    case TIMER_CHANNEL2_PORT:
        if (pit.WriteChannel2(value)) speaker.Retune(clock.NowMs(), pit.Divisor2());
        return;
    case SYSTEM_CONTROL_PORT: speaker.Write(value, clock.NowMs(), pit.Divisor2()); return;
    default: break;
    }
    const int offset = int(port) - int(crtcBase);
    if (offset >= 0 && offset <= kCrtcLastPort) crtc.Write(uint16_t(offset), value);
}

}  // namespace pcsim::detail
