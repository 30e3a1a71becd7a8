// The interval timer's channels 0 and 2 as the BIOS, the programs' delays
// and the speaker use them.
#include "pcsim/hw/pit.h"

#include "pcsim/hw/clock.h"
#include "platform/timer.h"

namespace pcsim::detail {

// Channel 0 counts 65,536 input clocks a tick, from the tick's start: in mode
// 3 (square wave) down by two twice a tick, in modes 2 and the others down by
// one. The reload value a program writes to port 40h is not followed: the
// tick stays 18.2 times a second.
uint16_t Pit::Channel0Count(uint64_t now) const {
    const uint64_t clocks = uint64_t((unsigned __int128)now * TIMER_CLOCK_HZ / kUnitsPerSecond);
    const uint32_t phase = uint32_t(clocks % 65536);
    if (((control0_ >> 1) & 3) == 3) return uint16_t(65536 - 2 * (phase % 32768));
    return uint16_t(65536 - phase);
}

// The read-back status: output level, then the control word's access, mode
// and BCD bits.
uint8_t Pit::Channel0Status(uint64_t now) const {
    const uint64_t clocks = uint64_t((unsigned __int128)now * TIMER_CLOCK_HZ / kUnitsPerSecond);
    const bool squareWave = ((control0_ >> 1) & 3) == 3;
    const bool high = squareWave ? clocks % 65536 < 32768 : true;
    return uint8_t((high ? 0x80 : 0) | (control0_ & 0x3F));
}

// A latched status comes first, then the latched (or running) count in the
// byte order the control word chose.
uint8_t Pit::ReadChannel0(uint64_t now) {
    if (status0_) {
        uint8_t status = *status0_;
        status0_.reset();
        return status;
    }
    const uint16_t count = latch0_ ? *latch0_ : Channel0Count(now);
    const uint8_t access = (control0_ >> 4) & 3;
    bool low = access == 1 || (access == 3 && lowNext0_);
    if (access == 3) lowNext0_ = !lowNext0_;
    if (access != 3 || lowNext0_) latch0_.reset();  // the latch is read out
    return low ? uint8_t(count) : uint8_t(count >> 8);
}

uint8_t Pit::ReadChannel2() {
    lowNext2_ = !lowNext2_;
    return lowNext2_ ? uint8_t(divisor2_ >> 8) : uint8_t(divisor2_);
}

bool Pit::WriteChannel2(uint8_t value) {
    uint8_t access = (control2_ >> 4) & 3;
    if (access == 1) divisor2_ = value;
    else if (access == 2) divisor2_ = uint16_t(value << 8);
    else if (lowNext2_) latchLow2_ = value, lowNext2_ = false;
    else divisor2_ = uint16_t(value << 8 | latchLow2_), lowNext2_ = true;
    return access != 3 || lowNext2_;
}

// Channel 2 for the speaker; channel 0's latch command, control words and the
// read-back command (count and status latches of channel 0).
void Pit::WriteControl(uint8_t value, uint64_t now) {
    const uint8_t channel = value >> 6;
    if (channel == 2) {
        control2_ = value;
        lowNext2_ = true;
    } else if (channel == 0) {
        if ((value & 0x30) == 0) {
            if (!latch0_) latch0_ = Channel0Count(now);
        } else {
            control0_ = value;
            lowNext0_ = true;
            latch0_.reset();
        }
    } else if (channel == 3 && (value & 0x02)) {
        if (!(value & 0x20) && !latch0_) latch0_ = Channel0Count(now);
        if (!(value & 0x10) && !status0_) status0_ = Channel0Status(now);
    }
}

}  // namespace pcsim::detail
