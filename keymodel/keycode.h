// Key codes and the remap table, and the reserved words of the
// word-form KeyFeedList. Header only: the resident substitution uses
// these helpers from resident code, so nothing here may live in a transient .cpp.
#pragma once

#include <stdint.h>

// A keystroke as the BIOS keyboard service (interrupt 16h) reports it: scan code
// in the high byte, character code in the low byte. Stored low byte first.
using KeyCode = uint16_t;

constexpr uint8_t KeyScan(KeyCode key) { return static_cast<uint8_t>(key >> 8); }
constexpr uint8_t KeyChar(KeyCode key) { return static_cast<uint8_t>(key); }

// Character codes with a meaning of their own.
constexpr uint8_t CHAR_EXTENDED = 0x00;  // function, cursor, Alt and Ctrl keys
constexpr uint8_t CHAR_GRAY = 0xE0;      // the separate grey cursor block (functions 10h, 11h)

// Keys the programs answer to.
constexpr KeyCode KEY_ESC = 0x011B;
constexpr KeyCode KEY_ENTER = 0x1C0D;
constexpr KeyCode KEY_CTRL_ENTER = 0x1C0A;
constexpr KeyCode KEY_KEYPAD_ENTER = 0xE00D;  // with the extended functions
constexpr KeyCode KEY_BACKSPACE = 0x0E08;
constexpr KeyCode KEY_TAB = 0x0F09;
constexpr KeyCode KEY_SHIFT_TAB = 0x0F00;
constexpr KeyCode KEY_F1 = 0x3B00;
constexpr KeyCode KEY_F10 = 0x4400;
constexpr KeyCode KEY_HOME = 0x4700;
constexpr KeyCode KEY_UP = 0x4800;
constexpr KeyCode KEY_LEFT = 0x4B00;
constexpr KeyCode KEY_RIGHT = 0x4D00;
constexpr KeyCode KEY_END = 0x4F00;
constexpr KeyCode KEY_INS = 0x5200;
constexpr KeyCode KEY_DEL = 0x5300;
constexpr KeyCode KEY_CTRL_BREAK = 0x0000;  // stored by the BIOS on Ctrl-Break

// Scan codes of the cursor keys, the same on the keypad and in the grey block.
constexpr uint8_t SCAN_UP = 0x48;
constexpr uint8_t SCAN_PGUP = 0x49;
constexpr uint8_t SCAN_DOWN = 0x50;
constexpr uint8_t SCAN_PGDN = 0x51;
static_assert(KeyScan(KEY_UP) == SCAN_UP);

// The remap table covers the scan codes 0x3B (F1) to 0x8C (Alt F12).
constexpr uint8_t REMAP_FIRST_SCAN = 0x3B;
constexpr uint8_t REMAP_LAST_SCAN = 0x8C;
constexpr uint16_t REMAP_SLOTS = REMAP_LAST_SCAN - REMAP_FIRST_SCAN + 1;
constexpr uint16_t FUNCTION_KEY_SLOTS = 48;
constexpr uint16_t FIXED_SLOTS = 34;
static_assert(REMAP_SLOTS == 82);
static_assert(FUNCTION_KEY_SLOTS + FIXED_SLOTS == REMAP_SLOTS);

// Function-key scan codes (standard BIOS codes; F11 and F12 of the enhanced keyboard).
constexpr uint8_t SCAN_F1 = 0x3B;        // F1-F10: 0x3B-0x44
constexpr uint8_t SCAN_SHIFT_F1 = 0x54;  // Shift F1-F10: 0x54-0x5D
constexpr uint8_t SCAN_CTRL_F1 = 0x5E;   // Ctrl F1-F10: 0x5E-0x67
constexpr uint8_t SCAN_ALT_F1 = 0x68;    // Alt F1-F10: 0x68-0x71
constexpr uint8_t SCAN_F11 = 0x85;       // F11 0x85, F12 0x86, Shift 0x87/0x88,
                                         // Ctrl 0x89/0x8A, Alt 0x8B/0x8C

// The code of a key without a character (CHAR_EXTENDED): ExtendedKey(SCAN_F1 + 1) is F2.
constexpr KeyCode ExtendedKey(uint8_t scan) { return static_cast<KeyCode>(scan << 8 | CHAR_EXTENDED); }
static_assert(ExtendedKey(SCAN_F1) == KEY_F1);

// Slots of the table (slot k belongs to scan code 0x3B + k). Each range is
// [first, last] inclusive; everything outside them is a fixed slot.
constexpr uint16_t SLOT_F1 = 0;          // 0-9     F1-F10
constexpr uint16_t SLOT_FIXED_LOW = 10;  // 10-24   keypad and cursor keys (0x45-0x53)
constexpr uint16_t SLOT_FIXED_LOW_LAST = 24;
constexpr uint16_t SLOT_SHIFT_F1 = 25;    // 25-34   Shift F1-F10
constexpr uint16_t SLOT_CTRL_F1 = 35;     // 35-44   Ctrl F1-F10
constexpr uint16_t SLOT_ALT_F1 = 45;      // 45-54   Alt F1-F10
constexpr uint16_t SLOT_FIXED_HIGH = 55;  // 55-73   Ctrl and Alt combinations (0x72-0x84)
constexpr uint16_t SLOT_FIXED_HIGH_LAST = 73;
constexpr uint16_t SLOT_F11 = 74;  // 74-81   F11, F12, Shift F11 ... Alt F12
static_assert((SLOT_FIXED_LOW_LAST - SLOT_FIXED_LOW + 1) + (SLOT_FIXED_HIGH_LAST - SLOT_FIXED_HIGH + 1) == FIXED_SLOTS);
static_assert(SLOT_F11 + 8 == REMAP_SLOTS);
static_assert(REMAP_FIRST_SCAN + SLOT_SHIFT_F1 == SCAN_SHIFT_F1);
static_assert(REMAP_FIRST_SCAN + SLOT_CTRL_F1 == SCAN_CTRL_F1);
static_assert(REMAP_FIRST_SCAN + SLOT_ALT_F1 == SCAN_ALT_F1);
static_assert(REMAP_FIRST_SCAN + SLOT_F11 == SCAN_F11);

// The identity code of scan code s: s << 8. A slot holding it delivers its key unchanged.
constexpr KeyCode IdentityCode(uint8_t scan) { return static_cast<KeyCode>(scan << 8); }
constexpr KeyCode SlotIdentityCode(uint16_t slot) {
    return IdentityCode(static_cast<uint8_t>(REMAP_FIRST_SCAN + slot));
}

// The 164-byte table of replacements, one KeyCode per slot.
struct RemapTable {
    KeyCode slots[REMAP_SLOTS];
};
static_assert(sizeof(RemapTable) == 164);

// Whether the table covers this keystroke: character code 0x00 or 0xE0 and scan
// code from 0x3B to 0x8C inclusive.
constexpr bool IsRemappableKey(KeyCode key) {
    const uint8_t character = KeyChar(key);
    const uint8_t scan = KeyScan(key);
    return (character == CHAR_EXTENDED || character == CHAR_GRAY) && scan >= REMAP_FIRST_SCAN &&
           scan <= REMAP_LAST_SCAN;
}

// The slot of a scan code from 0x3B to 0x8C (only for keys IsRemappableKey accepts).
constexpr uint16_t RemapSlot(uint8_t scan) { return static_cast<uint16_t>(scan - REMAP_FIRST_SCAN); }

// The replacement the table holds for a remappable key.
constexpr KeyCode LookUpReplacement(const RemapTable& table, KeyCode key) {
    return table.slots[RemapSlot(KeyScan(key))];
}

// Whether a slot is one of the 48 that the editor lets the user change.
constexpr bool IsFunctionKeySlot(uint16_t slot) {
    return slot < REMAP_SLOTS && !(slot >= SLOT_FIXED_LOW && slot <= SLOT_FIXED_LOW_LAST) &&
           !(slot >= SLOT_FIXED_HIGH && slot <= SLOT_FIXED_HIGH_LAST);
}

// The words from 0xFFFC on are the resident kernel's feed commands
// (resident/kernel.h): no catalogue key has such a code, and a table value
// among them is delivered behind a literal command.
constexpr uint16_t FEED_FIRST_COMMAND = 0xFFFC;

// Whether a word would act as a feed command if written bare into a list.
constexpr bool IsFeedCommand(uint16_t word) { return word >= FEED_FIRST_COMMAND; }

// The plain functions 00h and 01h know scan codes up to this one and drop the
// keys above it (F11 and F12 in every shift state among them); the grey
// Enter and grey / are stored with this scan code by the extended functions.
constexpr uint8_t LAST_PLAIN_SCAN = 0x84;
constexpr uint8_t SCAN_GRAY_BLOCK = 0xE0;
constexpr uint8_t SCAN_ENTER = KeyScan(KEY_ENTER);
constexpr uint8_t SCAN_SLASH = 0x35;
constexpr uint8_t CHAR_CR = KeyChar(KEY_ENTER), CHAR_LF = KeyChar(KEY_CTRL_ENTER), CHAR_SLASH = '/';

// What functions 00h and 01h make of a key stored in the buffer (the
// extended functions report it as stored): the grey block's Enter, Ctrl-Enter
// and / get the main keys' scan codes, another grey key's E0h character
// becomes 00h; PlainFunctionsDrop says which keys they skip.
constexpr bool PlainFunctionsDrop(KeyCode key) {
    const uint8_t scan = KeyScan(key), ch = KeyChar(key);
    if (scan == SCAN_GRAY_BLOCK) return ch != CHAR_CR && ch != CHAR_LF && ch != CHAR_SLASH;
    return scan > LAST_PLAIN_SCAN;
}
constexpr KeyCode PlainFunctionsCode(KeyCode key) {
    const uint8_t scan = KeyScan(key), ch = KeyChar(key);
    if (scan == SCAN_GRAY_BLOCK) return static_cast<KeyCode>((ch == CHAR_SLASH ? SCAN_SLASH : SCAN_ENTER) << 8 | ch);
    if (ch == CHAR_GRAY && scan != 0) return static_cast<KeyCode>(scan << 8 | CHAR_EXTENDED);
    return key;
}
static_assert(PlainFunctionsCode(KEY_KEYPAD_ENTER) == KEY_ENTER);
