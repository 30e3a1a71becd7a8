// Ctrl-Break as DOS sees it: the note its INT 1Bh makes, the BREAK state of
// function 33h, and the INT 23h calls in progress.
#pragma once

#include <cstdint>
#include <vector>

namespace pcsim::detail {

struct Core;
struct DosCall;

// DOS looks for a break before a function is served (TakeBreak); the ROM's
// INT 21h entry then calls INT 23h (DueService) and reports how it came back
// (Returned). The key buffer, the console's line and the program's end
// belong to the rest of the machine: those it reaches through the core.
class DosBreak {
public:
    explicit DosBreak(Core& core) : c_(core) {}

    // DOS's INT 1Bh: a Ctrl-Break for DOS's next check.
    void Note() { noted_ = true; }
    // Takes the note (a caller that answers the break itself); whether there was one.
    bool TakeNote() {
        const bool noted = noted_;
        noted_ = false;
        return noted;
    }
    bool Noted() const { return noted_; }
    // Whether the call must stop for INT 23h before it is done; the ^C is
    // echoed and the line being typed given up.
    bool TakeBreak(const DosCall& call);
    // The call in progress stops for INT 23h.
    void SetDue() { due_ = true; }
    void DueService();                    // the ROM asks: ZF clear when INT 23h is to be called
    void Returned();                      // INT 23h came back: end the program or go on
    bool Functions(const DosCall& call);  // 33h
    // The program ended: its INT 23h calls with it.
    void ProgramEnded() { sps_.clear(); }

private:
    // A Ctrl-Break waiting for DOS: the note, or a Ctrl-C (or the break's
    // 0000) next in the key buffer, which is taken out.
    bool Waiting();

    Core& c_;
    bool noted_ = false;         // DOS's INT 1Bh saw a Ctrl-Break not yet handled
    bool checking_ = false;      // BREAK ON: every function checks, not only the console's
    bool due_ = false;           // the call in progress stops for INT 23h
    std::vector<uint16_t> sps_;  // SP at each INT 23h in progress, innermost last
};

}  // namespace pcsim::detail
