// DOS's memory: the chains of memory control blocks in conventional and
// upper memory, the allocation strategy of function 58h and the link that
// joins the two chains.
#pragma once

#include <cstdint>
#include <vector>

#include "pcsim/machine.h"
#include "platform/dos_functions.h"

namespace pcsim::detail {

struct Core;

// The blocks themselves are guest memory, in DOS's format, since programs
// walk them; this keeps what DOS knows beside them. Each call that can fail
// returns 0 or a DOS error code.
class DosMemory {
public:
    explicit DosMemory(Core& core) : c_(core) {}

    enum class Fit { First, Best, Last, Largest };  // Largest: the whole block

    // Upper memory not linked, as at boot (the chains are the core's to lay out).
    void Reset() { upperLinked_ = false; }
    uint8_t Strategy() const { return strategy_; }
    void SetStrategy(uint8_t strategy) { strategy_ = strategy; }
    bool UpperLinked() const { return upperLinked_; }
    void LinkUpperMemory(bool on);
    // A program loaded high: upper memory linked while it runs, and the link
    // as before once it ends (EndLoadingHigh).
    void StartLoadingHigh();
    void EndLoadingHigh();

    uint16_t AllocateBlock(uint16_t paragraphs, uint16_t owner, bool upper, Fit fit, uint16_t* available);
    // INT 21h 48h for owner under the allocation strategy.
    uint16_t AllocateForProgram(uint16_t paragraphs, uint16_t owner, uint16_t* available);
    int FreeBlock(uint16_t segment);
    int ResizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t* available);
    void FreeOwnedBy(uint16_t psp);
    std::vector<Mcb> Chain(uint16_t first) const;

private:
    void Coalesce(uint16_t first);
    bool IsMcb(uint16_t mcb) const;

    Core& c_;
    uint8_t strategy_ = DOS_FIT_FIRST;  // INT 21h 58h: DOS_FIT_*
    bool upperLinked_ = false;          // the conventional chain goes on into upper memory
    int restoreLinkAtExit_ = -1;        // a program loaded high: the link state before it
};

}  // namespace pcsim::detail
