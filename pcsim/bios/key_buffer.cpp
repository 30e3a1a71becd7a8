// The key buffer ring in the BIOS data area.
#include "pcsim/bios/key_buffer.h"

#include "platform/bios_data.h"

namespace pcsim::detail {

uint16_t KeyBuffer::Word(uint16_t offset) const {
    const uint32_t a = (uint32_t(BDA_SEGMENT) << 4) + offset;
    return uint16_t(memory_[a] | memory_[a + 1] << 8);
}

void KeyBuffer::SetWord(uint16_t offset, uint16_t value) {
    const uint32_t a = (uint32_t(BDA_SEGMENT) << 4) + offset;
    memory_[a] = uint8_t(value);
    memory_[a + 1] = uint8_t(value >> 8);
}

// Steps by one two-byte code and wraps at the ring's end: in a ring from 001Eh to 003Eh, the slot
// after 003Ch is 001Eh. Both bounds are read from guest memory on each call, so a ring that a
// program has moved is followed.
uint16_t KeyBuffer::Next(uint16_t at) const {
    at = uint16_t(at + 2);
    return at >= Word(BDA_BUFFER_END) ? Word(BDA_BUFFER_START) : at;
}

bool KeyBuffer::Store(uint16_t code) {
    const uint16_t tail = Word(BDA_BUFFER_TAIL), next = Next(tail);
    // Equal head and tail mean empty, so one slot stays unused: a ring of 16 slots is full with 15
    // keys.
    if (next == Word(BDA_BUFFER_HEAD)) return false;
    SetWord(tail, code);
    SetWord(BDA_BUFFER_TAIL, next);
    return true;
}

bool KeyBuffer::Empty() const { return Word(BDA_BUFFER_HEAD) == Word(BDA_BUFFER_TAIL); }

std::optional<uint16_t> KeyBuffer::Front() const {
    if (Empty()) return std::nullopt;
    return Word(Word(BDA_BUFFER_HEAD));
}

void KeyBuffer::DropFront() { SetWord(BDA_BUFFER_HEAD, Next(Word(BDA_BUFFER_HEAD))); }

void KeyBuffer::Clear() {
    SetWord(BDA_BUFFER_HEAD, Word(BDA_BUFFER_START));
    SetWord(BDA_BUFFER_TAIL, Word(BDA_BUFFER_START));
}

}  // namespace pcsim::detail
