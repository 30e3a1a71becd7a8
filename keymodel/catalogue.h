// The editor's two key catalogues: the 48 function keys with the
// key each one produces, and the 73 keys a function key can be made to produce.
#pragma once

#include <stdint.h>

#include "keymodel/keycode.h"

constexpr uint16_t FUNCTION_KEY_COUNT = 48;
constexpr uint16_t FUNCTION_KEY_NAME_CHARS = 20;  // one blank, the name, blanks
constexpr uint16_t FUNCTION_KEYS_PER_STATE = 12;  // F1-F12 of one shift state
constexpr uint16_t SUBSTITUTE_KEY_COUNT = 73;
constexpr uint16_t SUBSTITUTE_NAME_CHARS = 25;
constexpr uint16_t SUBSTITUTE_FIRST_FUNCTION_KEY = 25;  // entry 25 + i is function key i
static_assert(FUNCTION_KEY_COUNT == FUNCTION_KEY_SLOTS);
static_assert(SUBSTITUTE_FIRST_FUNCTION_KEY + FUNCTION_KEY_COUNT == SUBSTITUTE_KEY_COUNT);

// Field order fixed by the file format and the editor: name (20 characters + NUL), scan, value.
struct FunctionKeyEntry {
    char name[FUNCTION_KEY_NAME_CHARS + 1];
    uint8_t scan;
    KeyCode value;  // the key this function key produces; identity code when unchanged
};
static_assert(sizeof(FunctionKeyEntry) == 24);
static_assert(__builtin_offsetof(FunctionKeyEntry, name) == 0);
static_assert(__builtin_offsetof(FunctionKeyEntry, scan) == 21);
static_assert(__builtin_offsetof(FunctionKeyEntry, value) == 22);

// Catalogue order: F1-F12, Shift F1-F12, Ctrl F1-F12, Alt F1-F12.
struct FunctionKeyList {
    FunctionKeyEntry entries[FUNCTION_KEY_COUNT];
    constexpr FunctionKeyEntry& operator[](uint16_t i) { return entries[i]; }
    constexpr const FunctionKeyEntry& operator[](uint16_t i) const { return entries[i]; }
};
static_assert(sizeof(FunctionKeyList) == 48 * 24);

// Field order fixed by the file format and the editor: name (25 characters + NUL), code.
struct SubstituteKeyEntry {
    char name[SUBSTITUTE_NAME_CHARS + 1];
    KeyCode code;
};
static_assert(sizeof(SubstituteKeyEntry) == 28);
static_assert(__builtin_offsetof(SubstituteKeyEntry, name) == 0);
static_assert(__builtin_offsetof(SubstituteKeyEntry, code) == 26);

struct SubstituteKeyList {
    SubstituteKeyEntry entries[SUBSTITUTE_KEY_COUNT];
    constexpr const SubstituteKeyEntry& operator[](uint16_t i) const { return entries[i]; }
};
static_assert(sizeof(SubstituteKeyList) == 73 * 28);

// The scan code of function-key entry i (0 to 47); 0 for any other index.
constexpr uint8_t FunctionKeyScan(uint16_t index) {
    constexpr uint8_t FIRST_OF_STATE[4] = {SCAN_F1, SCAN_SHIFT_F1, SCAN_CTRL_F1, SCAN_ALT_F1};
    if (index >= FUNCTION_KEY_COUNT) return 0;
    const uint16_t state = index / FUNCTION_KEYS_PER_STATE;
    const uint16_t key = index % FUNCTION_KEYS_PER_STATE;
    if (key < 10) return static_cast<uint8_t>(FIRST_OF_STATE[state] + key);
    return static_cast<uint8_t>(SCAN_F11 + 2 * state + (key - 10));
}

// The identity code of function-key entry i: its scan code << 8.
constexpr KeyCode FunctionKeyIdentity(uint16_t index) { return IdentityCode(FunctionKeyScan(index)); }

// Slot-to-entry map: the FunctionKeyList index whose value a file
// slot holds, or NO_FUNCTION_KEY for a fixed slot (and for slots past 81).
constexpr uint16_t NO_FUNCTION_KEY = 0xFFFF;
constexpr uint16_t FunctionKeyOfSlot(uint16_t slot) {
    if (!IsFunctionKeySlot(slot)) return NO_FUNCTION_KEY;
    if (slot < SLOT_FIXED_LOW) return slot - SLOT_F1;
    if (slot < SLOT_CTRL_F1) return 12 + (slot - SLOT_SHIFT_F1);
    if (slot < SLOT_ALT_F1) return 24 + (slot - SLOT_CTRL_F1);
    if (slot < SLOT_FIXED_HIGH) return 36 + (slot - SLOT_ALT_F1);
    const uint16_t k = slot - SLOT_F11;  // F11, F12 of each state in turn
    return (k / 2) * FUNCTION_KEYS_PER_STATE + 10 + k % 2;
}

// The file slot of function-key entry i.
constexpr uint16_t SlotOfFunctionKey(uint16_t index) { return RemapSlot(FunctionKeyScan(index)); }

// The constant catalogues; every function key's value is its identity code.
extern const FunctionKeyList FunctionKeyCatalogue;
extern const SubstituteKeyList SubstituteKeys;

// Sets the editor's list to the start state: names and scan codes from the
// catalogue, every value its identity code.
void InitFunctionKeyList(FunctionKeyList& list);

// A catalogue name without its padding: the text between the leading blank and
// the trailing blanks, as the editor's lists show it ("F1", "White Home").
struct KeyName {
    const char* text;
    uint16_t length;
};
KeyName TrimmedName(const char* paddedName);

// The index of the first substitute whose code is `code`, or
// SUBSTITUTE_KEY_COUNT when no substitute has it.
uint16_t FindSubstitute(KeyCode code);

// The name under which entry i's current value is shown: the entry's
// own 20-character name when the value is its identity code, otherwise the
// 25-character name of the first substitute with that code. A value that no
// substitute has is shown as its code in four upper-case hexadecimal digits,
// padded like a substitute name (" 1234" and 20 blanks); that text lives in a
// buffer owned by ValueName, valid until the next call. An index past 47 gives "".
const char* ValueName(const FunctionKeyList& list, uint16_t index);
