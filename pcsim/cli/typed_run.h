// A program run in virtual time with keys typed as a user would: each key
// when the program waits for input (so a program that clears typed-ahead
// keys at its start still gets them; a key 0000 is a Ctrl-Break); while it waits with no key left, time
// goes on so that its own timeouts can fire, up to idleLimitMs in all.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pcsim/machine.h"

namespace pcsim::cli {

// Keys from keys[*next] on are typed; *next says how many were used.
RunResult RunTypingKeys(Machine& m, std::string_view program, std::string_view tail, const RunOptions& options,
                        const std::vector<uint16_t>& keys, size_t* next, double idleLimitMs = 10000);

}  // namespace pcsim::cli
