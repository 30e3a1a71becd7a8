// The speaker behind port 61h: bit 0 opens timer channel 2's gate, bit 1 lets
// its output drive the speaker. Every tone that sounds is recorded with its
// frequency and its start and stop in milliseconds.
#pragma once

#include <cstdint>
#include <vector>

#include "pcsim/machine.h"

namespace pcsim::detail {

class Speaker {
public:
    // Port 61h at time t (time units): the bits written, bit 4 toggling with
    // memory refresh, bit 5 following channel 2's output (divisor as set).
    uint8_t Read(uint64_t t, uint32_t divisor) const;
    void Write(uint8_t value, double nowMs, uint32_t divisor);
    // Channel 2 has a new divisor: a tone that sounds changes its frequency.
    void Retune(double nowMs, uint32_t divisor);
    const std::vector<Tone>& Tones() const { return tones_; }

private:
    uint8_t port61_ = 0;  // as written; bits 0-3 read back
    std::vector<Tone> tones_;
};

}  // namespace pcsim::detail
