// A foreground program that reads keys as the BIOS gives them (the key file
// editor) switches a resident remapper's keyboard filter off for its run.
// The copy names its filter's state byte in its code-segment header
// (HEADER_FILTER_SWITCH); with the Enabled bit clear the filter hands every
// request on, so no instruction is added at interrupt time.
#pragma once

#include <stdint.h>

#include "resident/startup.h"

// Finds a resident copy with the identifier and version of `program` whose
// header names its filter switch, and clears the switch's Enabled bit. The
// start-up's exit path (ExitHook, which every end of the program passes)
// then sets it again. True when the copy's remaps are off now, also when
// its filter was off already (then it is left off at the end). False, with
// nothing changed, when there is no such copy: one of another version, or
// one that names no switch, is left alone.
bool SuspendResidentFilter(const IdentityDescriptor& program);

// Sets the Enabled bit that SuspendResidentFilter cleared, if the copy is
// still there; then nothing is suspended. Runs from ExitHook by itself.
void ResumeResidentFilter();
