// Cost of what a DOS fixture does between two key waits, measured in pcsim:
// the fixture is started with the command tail and must stop waiting for a
// key; after a key press it must wait again. Deterministic: pcsim's time and
// counts follow the executed instructions.
#pragma once

#include <cstdint>

#include "pcsim/machine.h"

struct WaitCost {
    uint64_t instructions = 0;
    uint64_t stores = 0;  // guest stores into video memory
    bool ok = false;      // both key waits were reached
};

inline WaitCost BetweenKeyWaits(const char* hostExe, const char* dosName, const char* tail,
                                const pcsim::Profile& profile = pcsim::Profile{}) {
    WaitCost cost;
    pcsim::Machine m(profile);
    m.PutHostFile(dosName, hostExe);
    if (m.Run(dosName, tail).stop != pcsim::Stop::WaitingForInput) return cost;
    const uint64_t instructions = m.Instructions(), stores = m.VideoStores();
    m.PressKey(0x1C0D);
    if (m.Resume().stop != pcsim::Stop::WaitingForInput) return cost;
    cost.instructions = m.Instructions() - instructions;
    cost.stores = m.VideoStores() - stores;
    cost.ok = true;
    return cost;
}
