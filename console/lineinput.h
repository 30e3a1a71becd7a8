// One-line input field: the user types and edits a line of text in a field of
// fixed width at the current screen position; any key that neither edits nor
// types ends the input and is handed back.
#pragma once

#include <stdint.h>

#include "keymodel/keycode.h"

// 0: typed characters overwrite, nonzero: they are inserted. Toggled by Ins,
// kept from one field to the next.
extern uint16_t insertMode;

// Supplies the keys. It is given the address of the cursor index, which it
// may read or change; the index is read again after each key, and one moved
// outside the field is taken as a start index is (see EditLine).
using KeySource = uint16_t (*)(uint16_t* index);

// Edits buffer (width + 1 bytes) at column/row in attribute. *index supplies
// the start place (a larger positive value means the end of the text, a
// negative one its start) and receives the final one. Returns the key that
// ended the input. On return trailing blanks are cut (a NUL goes where the
// text ends) and *index is at most the length of the text.
//
// The separate keys that the extended keyboard functions tell apart from
// their twins by one byte act as those twins: the grey cursor keys (Home, Up,
// PgUp, Left, Right, End, Down, PgDn, Ins, Del, alone or with Ctrl; character
// code E0h) as the keypad's (00h), the keypad Enter, Ctrl+Enter and "/" (scan
// code E0h) as the main block's. One that ends the input is returned as its
// twin, so callers compare with one code only.
uint16_t EditLine(char* buffer, uint16_t width, uint16_t* index, KeySource source);

// Buffer operations on the width places of a field (the NUL stays at width).
// First place that is not a blank; 0 when all are blank.
uint16_t TextStart(const char* buffer, uint16_t width);
// Just behind the last place that is not a blank, at most width - 1; 0 when
// all are blank.
uint16_t TextEnd(const char* buffer, uint16_t width);
// Removes the character at p: the rest moves left, a blank enters at the last
// place. Returns the removed character.
char DeleteAt(char* buffer, uint16_t width, uint16_t p);
// Puts ch at p: the rest moves right, the last place's character drops out and
// is returned.
char InsertAt(char* buffer, uint16_t width, uint16_t p, char ch);
