// The keyboard BIOS: INT 16h over the key buffer, the keys the host types
// into it as it has room, Ctrl-Break through INT 09h, and when a program that
// keeps asking for a key with none to come waits for input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "pcsim/bios/key_buffer.h"

namespace pcsim::detail {

struct Core;

// The ring itself is guest memory (KeyBuffer); this keeps what the BIOS and
// the host know beside it. The registers, the BIOS data area's flags, the
// timer's ticks and the run's stop are reached through the core.
class KeyboardBios {
public:
    KeyboardBios(Core& core, std::vector<uint8_t>& memory) : c_(core), buffer_(memory) {}

    KeyBuffer& Buffer() { return buffer_; }
    bool StoreKey(uint16_t code);  // false: buffer full
    // The first key in the buffer that the read delivers (extended: as stored,
    // else as functions 00h/01h give it), dropping keys the read cannot give;
    // remove takes it out of the buffer.
    std::optional<uint16_t> NextKey(bool extended, bool remove);
    // Keys typed from the given tick on, each once the buffer has room; a
    // code 0000 is a Ctrl-Break.
    void Queue(uint16_t code, uint64_t dueTick) { queue_.emplace_back(code, dueTick); }
    size_t Queued() const { return queue_.size(); }
    void FeedQueuedKeys();
    // Ctrl-Break pressed: the keyboard interrupt is requested.
    void PressBreak();
    bool WaitCanProgress() const { return !buffer_.Empty(); }  // a key for the waiting read

    void Service();    // INT 16h, non-blocking part
    void Ready();      // ZF clear when the read that AH asks for can be served now
    void Irq();        // INT 09h: ZF clear when it was Ctrl-Break
    void BreakDone();  // INT 09h after INT 1Bh: the BIOS stores 0000
    // A look at the keyboard that found nothing: after enough of them in a
    // row with no key queued, the run stops as waiting for input.
    void EmptyPeek();
    // A key was given: the looks in a row start again from none.
    void KeyGiven() { emptyPeeks_ = 0; }

private:
    Core& c_;
    KeyBuffer buffer_;
    std::deque<std::pair<uint16_t, uint64_t>> queue_;  // code, tick due
    bool breakPending_ = false;                        // Ctrl-Break pressed, for the next INT 09h
    uint64_t emptyPeeks_ = 0;                          // looks in a row that found no key
};

}  // namespace pcsim::detail
