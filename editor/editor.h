// The key-file editor's shared state and the routines its parts offer each
// other: the pick lists, the file load and save, and the screens.
#pragma once

#include <stdint.h>

#include "keymodel/catalogue.h"
#include "console/filename.h"
#include "console/screen_template.h"
#include "keymodel/keyfile.h"

// ---------------------------------------------------------------------------
// State of one run.

constexpr uint16_t FILE_NAME_FIELD_CHARS = 70;  // what the name prompts accept

extern char FileName[FILE_NAME_BYTES];
extern FileDescriptionText FileDescription;
extern FunctionKeyList EditorKeyList;  // the 48 function keys and their current values

// The palette every boxed screen is drawn with: colour or monochrome.
extern Palette EditorPalette;

// A resident VORTREL copy of this build delivers the keys unchanged while the
// editor runs (its remaps come back when the editor ends); the function-key
// list says so.
extern bool ResidentRemapsOff;

// MORVANE /?: the usage text on standard output (editor/help.cpp); exit code 0.
uint16_t ShowEditorHelp();

// ---------------------------------------------------------------------------
// Pick lists.

enum class KeyListMode : uint16_t { FunctionKeys = 0, SubstituteKeys = 1 };

constexpr uint16_t LIST_ABORT = 0xFFFF;
constexpr uint16_t LIST_SAVE = 0xFFFE;

// Shows the mode's screen and lets the user pick. Function keys: the chosen
// index (0 to 47), LIST_SAVE or LIST_ABORT; substitute keys: the chosen key
// code or LIST_ABORT. The function-key list comes back with the entry it
// last returned highlighted on the same row.
uint16_t RunKeyList(KeyListMode mode);

// ---------------------------------------------------------------------------
// Key file.

// Reads FileName into FileDescription and EditorKeyList; an open that fails
// beeps and leaves both as they were.
void LoadKeyFile();
// Before FileName is used: a name on a drive letter that shares its unit
// with the letter DOS uses now (B: of a one-floppy machine) gets the editor's
// own request for that diskette in the note line; after a key DOS is told
// the new letter, so that DOS asks nothing over the screen.
void ClaimDriveOfFileName();

// Whether the existing file that found describes is to be edited: a key
// file's size (212 bytes) says yes; any other size is asked about, on the
// input name box with the name in its field, and Enter says yes.
bool EditAsKeyFileConfirmed(const FindBuffer& found);

// "DOS error ", up to five digits, a dot and the NUL.
constexpr uint16_t REASON_BYTES = 20;

// The line that says why a name cannot be edited or saved, as a failed save
// says it: from CheckFileName's verdict, or, for a name with no entry, from
// the DOS error of the create that failed (number holds a line made up).
const char* NameRefusalReason(FileNameVerdict verdict, uint16_t dosCode, char (&number)[REASON_BYTES]);

// Asks for the output name and writes the key file. The new file is written
// whole under a name DOS makes up in the target's directory and only then put
// in the old file's place, so a failure leaves any old file as it was. An
// existing file that is not a key file (not 212 bytes long) is replaced only
// when the user answers the question with Enter; any other key goes back to
// the name. After a failure the prompt comes back with the name as it was,
// the failure line and the reason under it, and a beep, for another try.
// Returns true once saved, false when the user left with Esc after a failure.
bool SaveKeyFile();
