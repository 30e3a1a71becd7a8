// The text form of a key file, for people who write key files without the
// editor: one `KEY = KEY` line per remapped function key and one
// `description = text` line, names as the editor shows them, any case.
//
//   # comment (also ';' at the start of a line)
//   description = Keys for the emulator
//   Ctrl F11 = F11       # a comment may follow a key line
//   Shift F1 = White Home
//   F3 = 1E61            four hexadecimal digits: the code of a key of the
//                        substitute list (here refused: 1E61 is none)
//
// Blanks and tabs around names and '=' do not matter; inside a name any run of
// blanks counts as one. The description is the rest of its line, '#' included;
// put it in double quotes to keep leading blanks. The text is UTF-8 (a byte-order
// mark at its start is skipped); the description is stored in code page 437.
// Lines may end in CR LF.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "keymodel/keyfile.h"
#include "keymodel/text_line.h"

struct KeyText {
    FileDescriptionText description;  // NUL-ended
    FunctionKeyList keys;             // the editor's list: values as the text sets them
};

// Where a text is wrong: 1-based line and column (in bytes), and what is wrong.
struct KeyTextError {
    uint32_t line = 0;
    uint32_t column = 0;
    char what[TextLine::CAPACITY + 1] = {};
};

// The faults of a text, one per line, up to MAX_KEY_TEXT_ERRORS; `more`
// says that the text was read no further.
constexpr uint16_t MAX_KEY_TEXT_ERRORS = 20;
struct KeyTextErrors {
    uint16_t count = 0;
    bool more = false;
    KeyTextError at[MAX_KEY_TEXT_ERRORS];
};

// Parses `length` bytes of text. True and `result` filled (every key not
// named keeps its own code, no description line gives an empty one), or
// false and `errors` holds the faults.
bool ParseKeyText(const char* text, size_t length, KeyText& result, KeyTextErrors& errors);
// The same, with the first fault only.
bool ParseKeyText(const char* text, size_t length, KeyText& result, KeyTextError& first);

// The UTF-8 form of a code page 437 character from 20h on (1 to 3 bytes, not
// NUL-ended); returns its length.
uint16_t Cp437ToUtf8(uint8_t c, char (&utf8)[3]);

// The text form of a key file's bytes (any length, read as the programs read
// them): comment lines for what the text cannot carry (first a size other
// than 212 bytes, in the words of VORTREL /C; fixed slots that do not hold
// their own codes; a description not in the editor's form), the description
// line in UTF-8, then one line per function key that does not produce itself.
// Parsing it and writing the file gives the same 212 bytes for every file in
// the editor's form whose keys are all on the substitute list.
void FormatKeyText(const uint8_t* bytes, size_t length, const TextOutput& out);
