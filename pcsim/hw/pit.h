// The interval timer (ports 40h, 42h and 43h): channel 0, which gives the
// tick and which programs read to time short waits, and channel 2, the
// speaker's tone. Channel 1 (memory refresh) is not kept.
#pragma once

#include <cstdint>
#include <optional>

namespace pcsim::detail {

class Pit {
public:
    // now: time units since boot (clock.h). Channel 0 counts from each tick's
    // start; the reload value a program writes is not followed.
    uint8_t ReadChannel0(uint64_t now);
    uint8_t ReadChannel2();
    // True once channel 2 has its whole divisor: the tone may change.
    bool WriteChannel2(uint8_t value);
    void WriteControl(uint8_t value, uint64_t now);  // port 43h
    // Channel 2's divisor; a count of 0 divides by 65,536.
    uint32_t Divisor2() const { return divisor2_ ? divisor2_ : 65536; }

private:
    uint16_t Channel0Count(uint64_t now) const;  // as the chip counts it now
    uint8_t Channel0Status(uint64_t now) const;

    // Channel 0: the control word it was given (mode 2, rate generator, low
    // then high byte, as SeaBIOS sets it up; many BIOSes choose mode 3), the
    // byte its next read gives, a latched count and a latched status
    // (read-back command) waiting to be read.
    uint8_t control0_ = 0x34;
    bool lowNext0_ = true;
    std::optional<uint16_t> latch0_;
    std::optional<uint8_t> status0_;
    // Channel 2: its divisor, its control word, whether the next access to
    // 42h is the low byte, and the low byte written while the high one is due.
    uint16_t divisor2_ = 0;
    uint8_t control2_ = 0;
    bool lowNext2_ = true;
    uint8_t latchLow2_ = 0;
};

}  // namespace pcsim::detail
