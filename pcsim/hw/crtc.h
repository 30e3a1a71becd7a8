// The CRT controller as the BIOS and programs reach it: an index port (its
// base, 3D4h or 3B4h as the BIOS data area names it), a data port (base + 1)
// for the register the index selects, and the status port (base + 6) with
// the retrace bits.
#pragma once

#include <array>
#include <cstdint>

#include "platform/io_ports.h"

namespace pcsim::detail {

class Crtc {
public:
    // Ports by their offset from the base; t: time units since boot (clock.h).
    // An offset the controller does not answer reads FFh.
    uint8_t Read(uint16_t offset, uint64_t t) const;
    void Write(uint16_t offset, uint8_t value);
    uint8_t Register(uint8_t index) const { return registers_[index]; }
    void SetRegister(uint8_t index, uint8_t value) { registers_[index] = value; }
    // A register pair, high byte first (start address, cursor place).
    uint16_t Pair(uint8_t high) const { return uint16_t(registers_[high] << 8 | registers_[high + 1]); }
    void SetPair(uint8_t high, uint16_t value) {
        registers_[high] = uint8_t(value >> 8);
        registers_[high + 1] = uint8_t(value);
    }

private:
    uint8_t index_ = 0;  // the register the data port reaches
    std::array<uint8_t, 32> registers_{};
};

}  // namespace pcsim::detail
