// I/O ports: interrupt controller (20h, 21h), timer (40h-43h), speaker and
// keyboard controller port B (61h), CRT controller index/data and status.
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
    case 0x40: {
        // Channel 0 counts down from 65536 once a tick.
        uint64_t tick = TickTime(1), phase = Now() % tick;
        return uint8_t(65535 - phase * 65536 / tick);
    }
    case 0x42: {
        pit.lowNext = !pit.lowNext;
        return pit.lowNext ? uint8_t(pit.divisor2 >> 8) : uint8_t(pit.divisor2);
    }
    case 0x60: return 0;
    case 0x61: {
        // Bit 4 toggles with memory refresh, bit 5 follows the channel 2 output.
        uint64_t t = executed + skipped;
        uint8_t refresh = (t / 2) & 1 ? 0x10 : 0;
        uint64_t half = (pit.divisor2 ? pit.divisor2 : 65536) * kUnitsPerSecond / kPitHz / 2 + 1;
        uint8_t out2 = (pit.port61 & 1) && ((t / half) & 1) ? 0x20 : 0;
        return uint8_t((pit.port61 & 0x0F) | refresh | out2);
    }
    default: break;
    }
    if (port == crtcBase + 1) return crtcIndex < crtc.size() ? crtc[crtcIndex] : 0xFF;
    if (port == crtcBase) return crtcIndex;
    if (port == crtcBase + 6) {
        // Follows the instruction count, so retrace waits end in any time mode.
        uint64_t t = executed + skipped;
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
    case 0x43:
        if ((value >> 6) == 2) {
            pit.mode43 = value;
            pit.lowNext = true;
        }
        return;
    case 0x42: {
        uint8_t access = (pit.mode43 >> 4) & 3;
        if (access == 1) pit.divisor2 = value;
        else if (access == 2) pit.divisor2 = uint16_t(value << 8);
        else if (pit.lowNext) pit.latchLow = value, pit.lowNext = false;
        else pit.divisor2 = uint16_t(value << 8 | pit.latchLow), pit.lowNext = true;
        if (access != 3 || pit.lowNext) SpeakerChanged();
        return;
    }
    case 0x61: pit.port61 = value; SpeakerChanged(); return;
    default: break;
    }
    if (port == crtcBase) crtcIndex = value & 0x1F;
    else if (port == crtcBase + 1 && crtcIndex < crtc.size()) crtc[crtcIndex] = value;
}

}  // namespace pcsim::detail
