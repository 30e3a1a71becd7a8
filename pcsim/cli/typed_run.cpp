/*
 * Drives a program to its end by answering each stop: a wait for input gets the next key or, with
 * none left, a step of virtual time.
 */
#include "pcsim/cli/typed_run.h"

namespace pcsim::cli {

RunResult RunTypingKeys(Machine& m, std::string_view program, std::string_view tail, const RunOptions& options,
                        const std::vector<uint16_t>& keys, size_t* next, double idleLimitMs) {
    constexpr double kStepMs = 250;
    RunResult r = m.Run(program, tail, options);
    for (double idle = 0; r.stop == Stop::WaitingForInput || r.stop == Stop::TimeReached;) {
        if (r.stop == Stop::WaitingForInput && *next < keys.size()) {
            const uint16_t key = keys[(*next)++];
            if (key == 0x0000) m.PressCtrlBreak();  // the code the BIOS stores for it
            else m.PressKey(key);
        } else if (r.stop == Stop::WaitingForInput) {
            // With the default 10000 ms this allows 40 steps; the caller then gets WaitingForInput
            // as the result.
            if (idle >= idleLimitMs) break;
            idle += kStepMs;
            r = m.AdvanceTime(kStepMs);
            continue;
        }
        // A TimeReached stop comes straight here, using no key and no idle time.
        r = m.Resume();
    }
    return r;
}

}  // namespace pcsim::cli
