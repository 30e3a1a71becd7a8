// Speaker tones: timer channel 2 drives the speaker through the gate bits of
// port 61h.
#include "console/timing.h"
#include "platform/io_ports.h"
#include "platform/platform.h"

namespace {

// Channel 2, low byte then high byte, mode 3 (square wave), binary counting.
constexpr uint8_t CHANNEL2_SQUARE_WAVE = 0xB6;
constexpr uint8_t SPEAKER_GATE_AND_DATA = 0x03;
constexpr uint16_t LOWEST_HZ = 19;  // below it the divisor would exceed 16 bits

}  // namespace

uint16_t ToneDivisor(uint16_t hertz) {
    if (hertz < LOWEST_HZ) return 0;
    return static_cast<uint16_t>(TIMER_CLOCK_HZ / hertz);
}

void StartTone(uint16_t hertz) {
    uint16_t divisor = ToneDivisor(hertz);
    platform::DisableInterrupts();
    platform::OutByte(TIMER_CONTROL_PORT, CHANNEL2_SQUARE_WAVE);
    platform::IoDelay();
    platform::OutByte(TIMER_CHANNEL2_PORT, platform::Lo(divisor));
    platform::IoDelay();
    platform::OutByte(TIMER_CHANNEL2_PORT, platform::Hi(divisor));
    platform::IoDelay();
    uint8_t speaker = platform::InByte(SYSTEM_CONTROL_PORT);
    platform::IoDelay();
    platform::OutByte(SYSTEM_CONTROL_PORT, speaker | SPEAKER_GATE_AND_DATA);
    platform::EnableInterrupts();
}

void StopTone() {
    uint8_t speaker = platform::InByte(SYSTEM_CONTROL_PORT);
    platform::IoDelay();
    platform::OutByte(SYSTEM_CONTROL_PORT, speaker & ~SPEAKER_GATE_AND_DATA);
}

void PlayTone(uint16_t hertz, uint16_t milliseconds) {
    StartTone(hertz);
    DelayMs(milliseconds);
    StopTone();
}

void ErrorBeep() { PlayTone(ERROR_BEEP_HZ, ERROR_BEEP_MS); }
