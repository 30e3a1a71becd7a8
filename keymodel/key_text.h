// The text form of a key file, for people who write key files without the
// editor: one `KEY = KEY` line per remapped function key and one
// `description = text` line, names as the editor shows them, any case.
//
//   # comment (also ';')
//   description = Keys for the emulator
//   Ctrl F11 = F11
//   Shift F1 = White Home
//   F3 = 1E61            four hexadecimal digits: a code no substitute key has
//
// Blanks and tabs around names and '=' do not matter; inside a name any run of
// blanks counts as one. The description is the rest of its line; put it in
// double quotes to keep leading blanks. Lines may end in CR LF.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "keymodel/keyfile.h"
#include "keymodel/text_line.h"

struct KeyText {
    FileDescriptionText description;  // NUL-ended
    FunctionKeyList keys;             // the editor's list: values as the text sets them
};

// Where a text is wrong: 1-based line and column, and what is wrong.
struct KeyTextError {
    uint32_t line = 0;
    uint32_t column = 0;
    char what[TextLine::CAPACITY + 1] = {};
};

// Parses `length` bytes of text. True and `result` filled (every key not
// named keeps its own code, no description line gives an empty one), or
// false and `error` set at the first fault.
bool ParseKeyText(const char* text, size_t length, KeyText& result, KeyTextError& error);

// The text form of a key file's bytes (any length, read as the programs read
// them): comment lines for what the text cannot carry (first a size other
// than 212 bytes, in the words of VORTREL /C; fixed slots that do not hold
// their own codes; a description not in the editor's form), the description
// line, then one line per function key that does not produce itself. Parsing it and writing the file gives the same 212
// bytes for every file in the editor's form.
void FormatKeyText(const uint8_t* bytes, size_t length, const TextOutput& out);
