// DOS's memory control blocks as they lie in memory, for the programs that
// walk the chain and for pcsim's DOS, which keeps it: a type byte, the
// owner's PSP (0: free; 8: DOS itself), the size in paragraphs and, from DOS 4
// on, the owner's name (up to 8 characters, NUL-padded) in a program's block.
#pragma once

#include <stdint.h>

constexpr uint8_t MCB_MIDDLE = 'M', MCB_LAST = 'Z';
constexpr uint16_t MCB_TYPE = 0, MCB_OWNER = 1, MCB_SIZE = 3, MCB_NAME = 8, MCB_NAME_BYTES = 8;
constexpr uint16_t MCB_RESERVED = MCB_SIZE + 2, MCB_BYTES = 16;  // the reserved bytes up to the name; the whole block
constexpr uint16_t MCB_OWNER_FREE = 0, MCB_OWNER_DOS = 8;
