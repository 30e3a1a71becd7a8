// Screen templates. Escapes used: "`0".."`8" palette entries, "`m" new line at
// the left margin, "`n" new line at column 0, a byte 0x01-0x2F after the
// backquote for that many blanks, 0x80 + n for n more copies of the byte
// before the backquote (frame lines and shadows). Literals are split after a
// hex escape wherever the next character could be read as a hex digit.
#include "editor/screens.h"

// Box characters of the PC character set.
#define TL "\xC9"  // double top left
#define TR "\xBB"
#define BL "\xC8"
#define BR "\xBC"
#define HZ "\xCD"  // double horizontal
#define VT "\xBA"  // double vertical
#define SH "\xDB"  // full block (shadows)

// ---------------------------------------------------------------------------
// Title box: 65 columns (frame and 63 inside), 16 rows, no shadow.

// A row of the notice, 63 characters inside the frame, in palette entry 1.
#define TITLE_ROW_1(text) VT "`1" text "`0" VT "`m"
#define TITLE_SEPARATOR VT "`2\xC4`\xBE`0" VT "`m"

const char TitleScreen[] = "`0" TL HZ "`\xBE" TR "`m" VT
                           "`3`\x16"
                           "MORVANE FOR VORTREL"
                           "`\x16`0" VT "`m" VT
                           "`1`\x1A"
                           "Version 1.0"
                           "`\x1A`0" VT "`m" TITLE_SEPARATOR TITLE_ROW_1("`\x1F`\x20") TITLE_ROW_1(
                               "`\x03"
                               "A key file editor for the VORTREL function-key remapper."
                               "`\x04") TITLE_ROW_1("`\x1F`\x20")
                               TITLE_ROW_1(
                                   "`\x06"
                                   "Pick a function key, then the key it shall produce."
                                   "`\x06")
                                   TITLE_ROW_1(
                                       "`\x01"
                                       "F1 to F12, alone or with Shift, Ctrl or Alt, can be changed."
                                       "`\x02") TITLE_ROW_1("`\x1F`\x20")
                                       TITLE_ROW_1(
                                           "F10 in the key list saves the file, Esc leaves without saving."
                                           "`\x01") TITLE_ROW_1("`\x1F`\x20")
                                           TITLE_ROW_1(
                                               "`\x12"
                                               "Free to use and to pass on."
                                               "`\x12") TITLE_SEPARATOR VT
    "`3`\x0B"
    "Written by the VORTREL project team, 2026"
    "`\x0B`0" VT "`m" BL HZ "`\xBE" BR "`n`0";

// ---------------------------------------------------------------------------
// Prompt boxes, columns 2 to 75, rows 10 to 12, shadow to row 13 and column 76.
// The top edge: corner and 24 lines, the title from column 27, lines up to the
// corner at column 75.

#define PROMPT_BOX_BODY              \
    VT "`1`\x2F`\x19`0" VT "`6" SH   \
       "`m"                          \
       "`0" BL HZ "`\xC7" BR "`6" SH \
       "`m"                          \
       "`7 `6" SH "`\xC9`n`0"

const char InputNameScreen[] = "`0" TL HZ
                               "`\x97"
                               "  Enter Input File Name  " HZ "`\x96" TR "`m" PROMPT_BOX_BODY;
const char OutputNameScreen[] = "`0" TL HZ
                                "`\x97"
                                "  Enter Output File Name  " HZ "`\x95" TR "`m" PROMPT_BOX_BODY;
const char DescriptionScreen[] = "`0" TL HZ
                                 "`\x97"
                                 "  Enter File Description  " HZ "`\x95" TR "`m" PROMPT_BOX_BODY;

// ---------------------------------------------------------------------------
// Function-key screen, drawn at column 3, row 2: outer box columns 3 to 73 and
// rows 2 to 22 (69 inside), inner box columns 10 to 60 and rows 6 to 17.

#define OUTER_END VT "`6" SH "`0`m"  // right frame, outer shadow, next row
#define FK_EMPTY VT "`\x2F`\x16" OUTER_END
#define FK_WINDOW VT "`\x06" VT "`\x2F`\x02" VT "`8" SH "`0`\x0B" OUTER_END

const char FunctionKeyScreen[] =
    "`0" TL HZ "`\xC4" TR "`m" VT
    "`\x04"
    "Select the key you want to change:"
    "`\x1F" OUTER_END FK_EMPTY FK_EMPTY VT "`\x06" TL HZ HZ " Key Selection " HZ "`\x89 Current Value " HZ "`\x86" TR
    "`\x0C" OUTER_END FK_WINDOW FK_WINDOW FK_WINDOW FK_WINDOW FK_WINDOW FK_WINDOW FK_WINDOW FK_WINDOW FK_WINDOW
        FK_WINDOW VT "`\x06" BL HZ "`\xB0" BR "`8" SH "`0`\x0B" OUTER_END VT "`\x07`8" SH
    "`\xB2`0`\x0B" OUTER_END FK_EMPTY FK_EMPTY VT
    "`\x01`1Enter`0 - Select Choice`\x05`1F10`0 - Save file and exit`\x05`1ESC`0 - Abort`\x02" OUTER_END BL HZ
    "`\xC4" BR "`6" SH
    "`m"
    "`7 `6" SH "`\xC6`n`0";

// ---------------------------------------------------------------------------
// Substitute-key screen, drawn at column 20, row 3: outer box columns 20 to 65
// and rows 3 to 21 (44 inside), inner box columns 27 to 53 and rows 6 to 17.

#define SK_EMPTY VT "`\x2C" OUTER_END
#define SK_WINDOW VT "`\x06" VT "`\x19" VT "`8" SH "`0`\x0A" OUTER_END

const char SubstituteKeyScreen[] =
    "`0" TL HZ "`\xAB" TR "`m" VT
    "`\x04"
    "Select the key you want to substitute:"
    "`\x02" OUTER_END SK_EMPTY VT "`\x06" TL HZ "`\x98" TR "`\x0B" OUTER_END SK_WINDOW SK_WINDOW SK_WINDOW SK_WINDOW
        SK_WINDOW SK_WINDOW SK_WINDOW SK_WINDOW SK_WINDOW SK_WINDOW VT "`\x06" BL HZ "`\x98" BR "`8" SH
    "`0`\x0A" OUTER_END VT "`\x07`8" SH "`\x9A`0`\x0A" OUTER_END SK_EMPTY VT
    "`\x02`1Enter`0 - Select Choice`\x04`1ESC`0 - Abort`\x06" OUTER_END BL HZ "`\xAB" BR "`6" SH
    "`m"
    "`7 `6" SH "`\xAD`n`0";

// Palette entry 0, inside the function-key screen's frame, centred.
const char RemapsOffNote[] = "`0VORTREL's remaps are off while the editor runs.";

// ---------------------------------------------------------------------------

const char FunctionWindowBlanks[] = "`\x2F`\x02";
const char SubstituteWindowBlanks[] = "`\x19";
const char ValueArrow[] = "\xB3 =>";

const char InvalidNameMessage[] = "The file name you entered is invalid.";
const char SaveFailedMessage[] = "The key file could not be saved.";
const char ReadOnlyReason[] = "The file is read-only or in use.";
const char DeviceOrDirectoryReason[] = "The name is a directory or a device.";
const char HiddenFileReason[] = "The name is a hidden or system file.";
const char NoDirectoryReason[] = "The directory does not exist.";
const char NoDriveReason[] = "The drive is not ready or does not exist.";
const char WriteProtectedReason[] = "The disk is write-protected.";
const char InsertDisketteNote[] = "Insert the diskette for drive ?: and press a key";
const char DiskFullReason[] = "The disk is full.";
const char DosErrorReason[] = "DOS error ";
const char NameRuleReason[] = "The name is against the rule for file names.";
const char NotAKeyFile[] = " is not a key file";
const char ReplaceOrEdit[] = "Enter replaces it, any other key edits the name.";
const char EditOrRename[] = "Enter edits it as one, any other key gives the name prompt.";
