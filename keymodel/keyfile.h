// The key file: a 48-byte description, then the 82 table words
// low byte first; 212 bytes. The readers and the writer work on byte buffers;
// the callers do the DOS reads and writes.
//
// Readers: any length (0 included, bytes may then be null) is accepted, no byte
// at or past the given length is read, and bytes past offset 211 are ignored.
// A slot is taken from the file only when both of its bytes are there.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "keymodel/catalogue.h"
#include "keymodel/keycode.h"

constexpr uint16_t DESCRIPTION_CHARS = 48;
constexpr uint16_t KEY_FILE_TABLE_OFFSET = DESCRIPTION_CHARS;
constexpr uint16_t KEY_FILE_TABLE_BYTES = REMAP_SLOTS * 2;
constexpr uint16_t KEY_FILE_BYTES = KEY_FILE_TABLE_OFFSET + KEY_FILE_TABLE_BYTES;
constexpr uint16_t KEY_FILE_SLOT_BYTES = 2;
static_assert(KEY_FILE_TABLE_BYTES == 164 && KEY_FILE_TABLE_BYTES == sizeof(RemapTable));
static_assert(KEY_FILE_BYTES == 212);

// Byte offset of slot k's word (k from 0 to 81).
constexpr uint16_t KeyFileSlotOffset(uint16_t slot) {
    return static_cast<uint16_t>(KEY_FILE_TABLE_OFFSET + KEY_FILE_SLOT_BYTES * slot);
}
static_assert(KeyFileSlotOffset(0) == 48 && KeyFileSlotOffset(75) == 198 && KeyFileSlotOffset(81) == 210);

// The editor's FileDescription: 48 characters and a terminating NUL.
using FileDescriptionText = char[DESCRIPTION_CHARS + 1];

// The resident program's reader: every slot the file covers is taken
// as it stands, fixed slots included; reserved values 0xFFFC-0xFFFF too (the
// feeder has to escape them with FEED_LITERAL). Slots the file does not cover
// get their identity codes. The description is skipped. Returns the number of
// slots taken from the file (0 to 82).
uint16_t ReadRemapTable(const uint8_t* bytes, size_t length, RemapTable& table);

// The editor's reader: the first 48 bytes into the description's 48
// characters (its NUL terminator is not touched), each function-key slot into
// the value of its entry; fixed slots are discarded. What the file does not
// cover keeps the value it had (the start values: empty description, identity
// codes). Returns the number of slots read (0 to 82).
uint16_t ReadKeyFileIntoEditor(const uint8_t* bytes, size_t length, FileDescriptionText& description,
                               FunctionKeyList& list);

// The description field as the editor writes it: the text up to its first NUL
// (at most 48 characters) with trailing blanks removed, leading blanks kept;
// when shorter than 48, a NUL after it and blanks up to the end of the field.
void FormatDescription(const char* text, uint8_t (&field)[DESCRIPTION_CHARS]);

// The value the editor writes into slot k: the value of the slot's function-key
// entry, or the identity code of a fixed slot's scan code.
KeyCode SlotValue(const FunctionKeyList& list, uint16_t slot);

// The whole file the editor writes, front to back: the formatted description,
// then the 82 slots in slot order, each low byte first (F11 and F12 of every
// shift state at the end). The editor writes bytes [0, 48) and then each slot's
// two bytes at KeyFileSlotOffset(k).
void FormatKeyFile(const FileDescriptionText& description, const FunctionKeyList& list,
                   uint8_t (&file)[KEY_FILE_BYTES]);
