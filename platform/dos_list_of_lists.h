// DOS's list of lists, whose address INT 21h 52h returns in ES:BX: the fields
// the programs read, for them and for pcsim's DOS, which keeps the list.
// Offsets from ES:BX; the first MCB's segment lies in front of it.
#pragma once

#include <stdint.h>

constexpr int16_t LIST_FIRST_MCB = -2;      // word: the first block of the memory chain
constexpr uint16_t LIST_UPPER_LINK = 0x66;  // word: the MCB through which upper memory is linked in; FFFFh: none
