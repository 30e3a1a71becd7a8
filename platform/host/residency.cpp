// Host builds have no DOS start-up code. These stand in for the start-up
// variables that display setup writes for the resident exit, so that host
// tests can see what it chose.
#include "resident/startup.h"

extern "C" {
uint16_t WriterBytesToKeep = 0;
StartupRoutine ResidentMoveHook = NoOperation;
void NoOperation() {}
}
