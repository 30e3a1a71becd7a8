// A pcsim machine that every platform call of the console code goes to while
// this object lives.
#pragma once

#include "console/screen.h"
#include "pcsim/machine.h"
#include "platform/platform.h"

class AttachedMachine {
public:
    explicit AttachedMachine(const pcsim::Profile& profile = pcsim::Profile{}) : machine(profile) {
        platform::host::Attach(&machine);
    }
    ~AttachedMachine() { platform::host::Attach(nullptr); }
    AttachedMachine(const AttachedMachine&) = delete;
    AttachedMachine& operator=(const AttachedMachine&) = delete;
    pcsim::Machine machine;
};

// Display setup on the attached machine, step by step: InitDisplay runs only
// once per process, these steps run again for every machine.
inline void SetUpDisplay() {
    DetectAdapter();
    ReadVideoState();
    SelectVideoWriters();
}
