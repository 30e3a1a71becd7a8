// The program segment prefix, the 100h bytes in front of every program that
// DOS builds when it loads one, as the programs read and change it and as
// pcsim's DOS builds it. Offsets of its fields; a word's high half, a far
// pointer's segment, lies 2 above the field.
#pragma once

#include <stdint.h>

constexpr uint16_t PSP_BYTES = 0x100;
constexpr uint16_t PSP_PARAGRAPHS = PSP_BYTES / 16;
constexpr uint16_t PSP_EXIT_CALL = 0x00;   // INT 20h: a program's end by a jump to its PSP
constexpr uint16_t PSP_MEMORY_TOP = 0x02;  // word: the first segment behind the program's block
// The far vectors of INT 22h, 23h and 24h in force when the program started
// (DOS_END_ADDRESS_INTERRUPT and the two behind it), 4 bytes each: DOS puts
// them back when the program ends.
constexpr uint16_t PSP_SAVED_VECTORS = 0x0A;
constexpr uint16_t PSP_SAVED_VECTORS_COUNT = 3;
constexpr uint16_t PSP_PARENT = 0x16;  // word: the parent's PSP
// The table of the program's 20 file handles: a byte each, the index of the
// open file or PSP_HANDLE_CLOSED; the words DOS reads the table through (a
// program may move it elsewhere and make it longer).
constexpr uint16_t PSP_HANDLE_TABLE = 0x18, PSP_HANDLES = 20;
constexpr uint8_t PSP_HANDLE_CLOSED = 0xFF;
constexpr uint16_t PSP_ENVIRONMENT = 0x2C;     // word: the environment's segment
constexpr uint16_t PSP_HANDLE_COUNT = 0x32;    // word: the table's entries
constexpr uint16_t PSP_HANDLE_POINTER = 0x34;  // far pointer to the handle table
constexpr uint16_t PSP_DOS_CALL = 0x50;        // INT 21h, RETF: DOS called by a far call
// The two file control blocks DOS fills from the first two words of the
// command tail; the 11 bytes of the name behind the drive byte.
constexpr uint16_t PSP_FIRST_FCB = 0x5C, PSP_SECOND_FCB = 0x6C;
constexpr uint16_t FCB_NAME = 1, FCB_NAME_BYTES = 11;
// The command tail: its count byte, then up to 127 characters and, when
// there is room, a carriage return. The same 80h bytes are the program's
// disk transfer area until it sets another.
constexpr uint16_t PSP_TAIL_COUNT = 0x80, PSP_TAIL_TEXT = 0x81, PSP_TAIL_MAX = 127;
constexpr uint16_t PSP_DEFAULT_DTA = 0x80;
