// The speaker gate of port 61h and the tones it lets sound.
#include "pcsim/hw/speaker.h"

#include "pcsim/hw/clock.h"
#include "platform/timer.h"

namespace pcsim::detail {

uint8_t Speaker::Read(uint64_t t, uint32_t divisor) const {
    uint8_t refresh = (t / 2) & 1 ? 0x10 : 0;
    // Half of channel 2's period in time units; the added 1 keeps the division below from having a
    // zero divisor.
    uint64_t half = divisor * kUnitsPerSecond / TIMER_CLOCK_HZ / 2 + 1;
    uint8_t out2 = (port61_ & 1) && ((t / half) & 1) ? 0x20 : 0;
    return uint8_t((port61_ & 0x0F) | refresh | out2);
}

void Speaker::Write(uint8_t value, double nowMs, uint32_t divisor) {
    port61_ = value;
    Retune(nowMs, divisor);
}

// A negative stopMs marks the tone still sounding, which can only be the last one. Setting the
// same divisor again gives an equal frequency and leaves that tone running.
void Speaker::Retune(double nowMs, uint32_t divisor) {
    bool on = (port61_ & 3) == 3;
    double frequency = double(TIMER_CLOCK_HZ) / divisor;
    bool sounding = !tones_.empty() && tones_.back().stopMs < 0;
    if (sounding && (!on || tones_.back().frequency != frequency)) tones_.back().stopMs = nowMs;
    // Asked again because the line above may have ended the tone; a new frequency then starts at
    // the same nowMs.
    sounding = !tones_.empty() && tones_.back().stopMs < 0;
    if (on && !sounding) tones_.push_back(Tone{frequency, nowMs, -1});
}

}  // namespace pcsim::detail
