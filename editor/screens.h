// The editor's screens: constant templates in the console's template language.
// Boxed screens select palette entries and end with a new line and entry 0, so
// they leave the position at column 0 below the box and the attribute at the
// palette's box colour. Plain texts hold no attribute escapes.
#pragma once

#include <stdint.h>

// Title box, 65 columns by 16 rows, drawn at row TITLE_ROW and centred.
extern const char TitleScreen[];
constexpr uint16_t TITLE_ROW = 4;
constexpr uint16_t TITLE_BOX_COLUMNS = 65;

// The title box's column on a screen of screenColumns columns: centred on 80
// columns and wider; a screen narrower than the box starts it at column 0.
constexpr uint16_t TitleColumn(uint16_t screenColumns) {
    const int16_t at = static_cast<int16_t>(static_cast<int16_t>(screenColumns - (TITLE_BOX_COLUMNS + 1)) / 2);
    return at > 0 ? static_cast<uint16_t>(at) : 0;
}

// The three prompt boxes: a framed line over columns 2 to 75 of rows 10 to 12
// with a drop shadow; the field lies at column 4 of row 11.
extern const char InputNameScreen[];
extern const char OutputNameScreen[];
extern const char DescriptionScreen[];
constexpr uint16_t PROMPT_BOX_COLUMN = 2;
constexpr uint16_t PROMPT_BOX_ROW = 10;
constexpr uint16_t PROMPT_FIELD_COLUMN = 4;
constexpr uint16_t PROMPT_FIELD_ROW = 11;
// Where a prompt's note stands (why a save failed, the question before a
// file is replaced): two rows below the shadow, in the screen's colours.
constexpr uint16_t PROMPT_NOTE_ROW = 15;
constexpr uint8_t PROMPT_NOTE_ATTRIBUTE = 0x70;

// The two pick-list screens and where they are drawn.
extern const char FunctionKeyScreen[];
extern const char SubstituteKeyScreen[];
constexpr uint16_t FUNCTION_SCREEN_COLUMN = 3;
constexpr uint16_t FUNCTION_SCREEN_ROW = 2;
constexpr uint16_t SUBSTITUTE_SCREEN_COLUMN = 20;
constexpr uint16_t SUBSTITUTE_SCREEN_ROW = 3;

// The line above the function-key list's help line while a resident
// VORTREL's remaps are off.
extern const char RemapsOffNote[];
constexpr uint16_t REMAPS_NOTE_COLUMN = 15;
constexpr uint16_t REMAPS_NOTE_ROW = 20;

// Pieces of the list rows.
extern const char FunctionWindowBlanks[];    // 49 blanks: names and values
extern const char SubstituteWindowBlanks[];  // 25 blanks
extern const char ValueArrow[];              // light vertical line, blank, "=>"

// One-line messages.
extern const char InvalidNameMessage[];
extern const char SaveFailedMessage[];
// Why a save failed: the line under SaveFailedMessage; why a name was
// refused: the last line of the invalid-name report. A DOS error that none
// of them names is shown by its number (DosErrorReason).
extern const char ReadOnlyReason[];
extern const char DeviceOrDirectoryReason[];
extern const char HiddenFileReason[];
extern const char NoDirectoryReason[];
extern const char NoDriveReason[];
extern const char WriteProtectedReason[];
// The request for another drive letter's diskette; the letter goes at
// INSERT_DISKETTE_LETTER.
extern const char InsertDisketteNote[];
constexpr uint16_t INSERT_DISKETTE_LETTER = 30;
constexpr uint16_t INSERT_DISKETTE_NOTE_BYTES = 49;
extern const char DiskFullReason[];
extern const char NameRuleReason[];
extern const char DosErrorReason[];  // followed by the number and a dot
// The questions about an existing file that is no key file: the file's
// name, then NotAKeyFile, then a dot; ReplaceOrEdit on the line below
// before it is replaced. Before it is opened, its size in brackets comes
// before the dot, and EditOrRename stands below.
extern const char NotAKeyFile[];
extern const char ReplaceOrEdit[];
extern const char EditOrRename[];
