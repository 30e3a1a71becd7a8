// Cost of the line input field drawing a 70-place field once, in the DOS
// build under pcsim: guest instructions and video memory stores between two
// key waits of CONPROBE, less those of the same run without the field.
#include <cstdint>
#include <cstdio>

#include "pcsim/machine.h"

namespace {

struct Cost {
    uint64_t instructions = 0;
    uint64_t stores = 0;
    bool ok = false;
};

Cost Between(const char* scenario) {
    Cost cost;
    pcsim::Machine m;
    m.PutHostFile("CONPROBE.EXE", CONPROBE_EXE);
    if (m.Run("CONPROBE.EXE", scenario).stop != pcsim::Stop::WaitingForInput) return cost;
    uint64_t instructions = m.Instructions(), stores = m.VideoStores();
    m.PressKey(0x1C0D);
    if (m.Resume().stop != pcsim::Stop::WaitingForInput) return cost;
    cost.instructions = m.Instructions() - instructions;
    cost.stores = m.VideoStores() - stores;
    cost.ok = true;
    return cost;
}

}  // namespace

int main() {
    Cost field = Between(" FIELD");
    Cost wait = Between(" WAIT");
    if (!field.ok || !wait.ok) {
        std::printf("CONPROBE did not reach its key waits\n");
        return 1;
    }
    std::printf("%-40s %14s %14s\n", "scenario", "instructions", "video stores");
    std::printf("%-40s %14llu %14llu\n", "EditLine, one redraw of 70 places",
                static_cast<unsigned long long>(field.instructions - wait.instructions),
                static_cast<unsigned long long>(field.stores - wait.stores));
    return 0;
}
