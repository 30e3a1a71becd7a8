// Timer channel 2 and the speaker gate: every tone that sounds is recorded
// with its frequency and its start and stop in milliseconds.
#include "pcsim/core.h"

namespace pcsim::detail {

double Core::NowMs() const { return double(Now()) * 1000.0 / double(kUnitsPerSecond); }

void Core::SpeakerChanged() {
    bool on = (pit.port61 & 3) == 3;
    double now = NowMs();
    double frequency = double(TIMER_CLOCK_HZ) / (pit.divisor2 ? pit.divisor2 : 65536);
    bool sounding = !tones.empty() && tones.back().stopMs < 0;
    if (sounding && (!on || tones.back().frequency != frequency)) tones.back().stopMs = now;
    sounding = !tones.empty() && tones.back().stopMs < 0;
    if (on && !sounding) tones.push_back(Tone{frequency, now, -1});
}

}  // namespace pcsim::detail
