// I/O ports: interrupt controller (20h, 21h), timer (channels 0 and 2), speaker and
// keyboard controller port B (61h), CRT controller index/data and status.
#include "pcsim/core.h"

namespace pcsim::detail {
namespace {

// Horizontal timing of the text display in time units: a 63.5 us line with
// the last 9 us in retrace; vertical retrace in the last 1.4 ms of 16.7 ms.
constexpr uint64_t kLine = 635, kLineRetrace = 90;
constexpr uint64_t kFrame = 166'833, kFrameRetrace = 14'000;

}  // namespace

// Channel 0 counts 65,536 input clocks a tick, from the tick's start: in mode
// 3 (square wave) down by two twice a tick, in modes 2 and the others down by
// one. The reload value a program writes to port 40h is not followed: the
// tick stays 18.2 times a second.
uint16_t Core::Channel0Count() const {
    const uint64_t clocks = uint64_t((unsigned __int128)Now() * TIMER_CLOCK_HZ / kUnitsPerSecond);
    const uint32_t phase = uint32_t(clocks % 65536);
    if (((pit.control0 >> 1) & 3) == 3) return uint16_t(65536 - 2 * (phase % 32768));
    return uint16_t(65536 - phase);
}

// The read-back status: output level, then the control word's access, mode
// and BCD bits.
uint8_t Core::Channel0Status() const {
    const uint64_t clocks = uint64_t((unsigned __int128)Now() * TIMER_CLOCK_HZ / kUnitsPerSecond);
    const bool squareWave = ((pit.control0 >> 1) & 3) == 3;
    const bool high = squareWave ? clocks % 65536 < 32768 : true;
    return uint8_t((high ? 0x80 : 0) | (pit.control0 & 0x3F));
}

// A latched status comes first, then the latched (or running) count in the
// byte order the control word chose.
uint8_t Core::ReadChannel0() {
    if (pit.status0) {
        uint8_t status = *pit.status0;
        pit.status0.reset();
        return status;
    }
    const uint16_t count = pit.latch0 ? *pit.latch0 : Channel0Count();
    const uint8_t access = (pit.control0 >> 4) & 3;
    bool low = access == 1 || (access == 3 && pit.lowNext0);
    if (access == 3) pit.lowNext0 = !pit.lowNext0;
    if (access != 3 || pit.lowNext0) pit.latch0.reset();  // the latch is read out
    return low ? uint8_t(count) : uint8_t(count >> 8);
}

// Port 43h: channel 2 for the speaker; channel 0's latch command, control
// words and the read-back command (count and status latches of channel 0).
void Core::WriteTimerControl(uint8_t value) {
    const uint8_t channel = value >> 6;
    if (channel == 2) {
        pit.mode43 = value;
        pit.lowNext = true;
    } else if (channel == 0) {
        if ((value & 0x30) == 0) {
            if (!pit.latch0) pit.latch0 = Channel0Count();
        } else {
            pit.control0 = value;
            pit.lowNext0 = true;
            pit.latch0.reset();
        }
    } else if (channel == 3 && (value & 0x02)) {
        if (!(value & 0x20) && !pit.latch0) pit.latch0 = Channel0Count();
        if (!(value & 0x10) && !pit.status0) pit.status0 = Channel0Status();
    }
}

uint8_t Core::PortIn(uint16_t port) {
    uint16_t crtcBase = Word(BDA_SEGMENT, BDA_CRTC_PORT);
    switch (port) {
    case 0x20: return pic.ReadCommand();
    case 0x21: return pic.imr;
    case 0x40: return ReadChannel0();
    case 0x42: {
        pit.lowNext = !pit.lowNext;
        return pit.lowNext ? uint8_t(pit.divisor2 >> 8) : uint8_t(pit.divisor2);
    }
    case 0x60: return 0;
    case 0x61: {
        // Bit 4 toggles with memory refresh, bit 5 follows the channel 2 output.
        uint64_t t = InstructionTime() + skipped;
        uint8_t refresh = (t / 2) & 1 ? 0x10 : 0;
        uint64_t half = (pit.divisor2 ? pit.divisor2 : 65536) * kUnitsPerSecond / TIMER_CLOCK_HZ / 2 + 1;
        uint8_t out2 = (pit.port61 & 1) && ((t / half) & 1) ? 0x20 : 0;
        return uint8_t((pit.port61 & 0x0F) | refresh | out2);
    }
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
    case 0x43: WriteTimerControl(value); return;
    case 0x42: {
        uint8_t access = (pit.mode43 >> 4) & 3;
        if (access == 1) pit.divisor2 = value;
        else if (access == 2) pit.divisor2 = uint16_t(value << 8);
        else if (pit.lowNext) pit.latchLow = value, pit.lowNext = false;
        else pit.divisor2 = uint16_t(value << 8 | pit.latchLow), pit.lowNext = true;
        if (access != 3 || pit.lowNext) SpeakerChanged();
        return;
    }
    case 0x61:
        pit.port61 = value;
        SpeakerChanged();
        return;
    default: break;
    }
    if (port == crtcBase) crtcIndex = value & 0x1F;
    else if (port == crtcBase + 1 && crtcIndex < crtc.size()) crtc[crtcIndex] = value;
}

}  // namespace pcsim::detail
