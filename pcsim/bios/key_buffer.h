// The BIOS's key buffer: a ring of key codes in the BIOS data area (head
// 001Ah, tail 001Ch, the ring between the offsets at 0080h and 0082h). It
// stays in guest memory because programs and resident code read and change
// it themselves; this class is the BIOS's own way in.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pcsim::detail {

class KeyBuffer {
public:
    explicit KeyBuffer(std::vector<uint8_t>& memory) : memory_(memory) {}

    bool Store(uint16_t code);  // false: the buffer is full
    bool Empty() const;
    std::optional<uint16_t> Front() const;  // the oldest key; nullopt: empty
    void DropFront();                       // the oldest key taken out (the buffer is not empty)
    void Clear();                           // head and tail at the ring's start

private:
    uint16_t Word(uint16_t offset) const;  // in the BIOS data area
    void SetWord(uint16_t offset, uint16_t value);
    uint16_t Next(uint16_t at) const;  // the slot after at, round the ring

    std::vector<uint8_t>& memory_;
};

}  // namespace pcsim::detail
