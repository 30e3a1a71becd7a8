// Reports about a key table in words, shared by VORTREL's /S and /C and by
// the host tool kbdfile: which function keys are remapped, and what the
// install makes of a key file.
#pragma once

#include <stdint.h>

#include "keymodel/keycode.h"
#include "keymodel/text_line.h"

// Exit codes of a check, as VORTREL /C and kbdfile check return them.
constexpr uint16_t CHECK_AS_IS = 0;          // the install takes the file as it is
constexpr uint16_t CHECK_REFUSED = 1;        // the install would not take it (a bad name)
constexpr uint16_t CHECK_WITH_FINDINGS = 2;  // the install takes it; the findings were listed

// The slot's name: the function key's ("Shift F1"), or "fixed slot 12 (scan code 47h)".
TextLine& PutSlotName(TextLine& line, uint16_t slot);
// The value's name: a substitute key's name, or its code in four hexadecimal digits.
TextLine& PutValueName(TextLine& line, KeyCode value);

// One line per function key whose slot does not hold its own code, in the
// editor's order: "F1 -> F2"; a value that is no substitute key is shown as
// its code with "(no key of the substitute list)". Returns the number of such
// lines; `unknown` counts those of them with no substitute key.
uint16_t ReportRemappedKeys(const RemapTable& table, const TextOutput& out, uint16_t& unknown);

// The size line of a check: "212 bytes, the size of a key file.", or what
// the install does with a file of another size whose first `coveredSlots`
// slots it reads. True when the size is not 212.
bool ReportKeyFileSize(uint32_t fileSize, uint16_t coveredSlots, const TextOutput& out);

// What the install does with a key file whose first `length` bytes (at most
// 212, as a read delivered them) are `bytes`; `fileSize` is the size its
// directory entry gives, asked only whether more than 212 bytes follow: its
// size (from the bytes read), the function keys it
// remaps, every fixed slot that does not hold its own code and every value
// that is no key of the substitute list, then a verdict line. Returns
// CHECK_AS_IS or CHECK_WITH_FINDINGS.
uint16_t CheckKeyFile(const uint8_t* bytes, uint16_t length, uint32_t fileSize, const TextOutput& out);
