// The remapper's own parts: the keystroke substitution (resident) and its
// main routine (foreground).
#pragma once

#include <stdint.h>

#include "keymodel/keycode.h"

constexpr uint16_t PRIVATE_STACK_BYTES = 600;
constexpr uint16_t CALLBACK_STACK_BYTES = 300;
constexpr uint16_t CALLBACK_OFFER_MASK = 0x7F;
constexpr uint16_t SUBSTITUTION_WAIT_TICKS = 5;

// Resident data (remapper/substitute.cpp): the feed list the substitution
// hands to the feeder and the private stack. The remap table is kept in the
// PSP's tail (ResidentTableOf).
// SubstitutionList is FEED_LITERAL, the replacement, FEED_END: written behind
// FEED_LITERAL, a table value from 0xFFFC to 0xFFFF is delivered as a key too.
extern uint16_t SubstitutionList[3];
extern uint8_t PrivateStack[PRIVATE_STACK_BYTES];

extern "C" void SubstituteKey(KeyCode key);

// --- Foreground (remapper/resident_table.cpp) --------------------------------
struct FarPlace {
    uint16_t segment, offset;
};

// The table read from the key file: installed into the PSP's tail on going
// resident, or written into a resident copy's table.
extern RemapTable remapTable;

// Where the resident copy whose code segment is codeSegment keeps its remap
// table.
FarPlace ResidentTableOf(uint16_t codeSegment);

// For the copy that FindResidentCopy found: when the copy is of this build
// (ResidentCopyIsThisBuild) and idle, copies remapTable into the copy's table
// with interrupts disabled and returns true; otherwise changes nothing.
bool ReplaceResidentTable();
