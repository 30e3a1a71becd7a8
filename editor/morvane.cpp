// MORVANE: the full-screen key file editor. It shows its title, gets the key
// file's name from the command line or a prompt, loads the file (or makes sure
// it could be created), asks for the description and lets the user change
// function keys until F10 saves or Esc leaves.
//
// Exit status: 0 after a normal end (saved, or left without saving), 1 when
// the file name is invalid or the user left after a save had failed. /? prints
// the usage text through DOS instead and ends with 0.
#include "console/command_line.h"
#include "console/dosfile.h"
#include "console/filename.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/lineinput.h"
#include "console/screen_template.h"
#include "console/screen.h"
#include "console/strings.h"
#include "console/timing.h"
#include "editor/editor.h"
#include "editor/prompt.h"
#include "editor/screens.h"
#include "resident/startup.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = {8, {'M', 'R', 'V', 'N'}, 0x000A};
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "MORVANE key file editor 1.0    ";
StartupRoutine InitSteps[] = {InitDisplay, nullptr};

char FileName[FILE_NAME_BYTES];
FileDescriptionText FileDescription;
FunctionKeyList EditorKeyList;
Palette EditorPalette;

namespace {

constexpr uint16_t TITLE_WAIT_MS = 1000;
constexpr uint16_t EXIT_OK = 0;
constexpr uint16_t EXIT_FAILED = 1;

// Every end: the cursor as it was at start, the screen cleared to 0x07.
void RestoreScreen() {
    RestoreCursor();
    attribute = 0x07;
    ClearScreen();
}

uint16_t NormalEnd() {
    RestoreScreen();
    return EXIT_OK;
}

// The name could be neither found nor created. The report stays on the screen
// where the last screen left the output position: the prompt's field when the
// name was typed, the row below the title box when it came from the command
// line.
uint16_t InvalidNameExit(uint16_t nameKey, const char* name) {
    RestoreScreen();
    RenderTemplate(InvalidNameMessage, nullptr, nullptr);
    errorBeep();
    PrintFormatted("\nResult = %x\n", nameKey);
    PrintFormatted("Filename = %s\n", name);
    return EXIT_FAILED;
}

// The user gave up after a failed save: nothing was written.
uint16_t UnsavedEnd() {
    RestoreScreen();
    return EXIT_FAILED;
}

// A new name is created and deleted again, so that a name DOS refuses is
// known now and nothing is left on disk until the user saves. Only a name
// with no entry of any kind gets here. A handle that is a character device
// (one that DOS's search did not report) refuses the name; DOS deletes no
// device, so the delete is harmless then.
bool CanCreate(const char* name) {
    const uint16_t handle = DosCreate(name, 0);
    if (dosError != 0) return false;
    const bool device = DosIsCharacterDevice(handle);
    DosClose(handle);
    DosDelete(name);
    return !device;
}

}  // namespace

extern "C" uint16_t ProgramMain() {
    SplitCommandTail();
    if (argc >= 2 && IsSwitchWord(argv[1], '?')) return ShowEditorHelp();  // before any screen
    InitFunctionKeyList(EditorKeyList);

    SaveCursor();
    HideCursor();
    attribute = 0x70;
    ClearScreen();
    EditorPalette = isColour ? ColourPalette : MonoPalette;
    column = TitleColumn(columns);
    row = TITLE_ROW;
    RenderTemplate(TitleScreen, EditorPalette, nullptr);
    CalibrateDelay();
    DelayMs(TITLE_WAIT_MS);
    if (DetectEnhancedKeyboard()) UseExtendedKeyFunctions();

    // The file name: the one argument, or asked for. No prompt ran for a name
    // from the command line, so its report shows 0 as the ending key.
    uint16_t nameKey = 0;
    if (argc == 2) {
        if (StringLength(argv[1]) >= FILE_NAME_BYTES) return InvalidNameExit(nameKey, argv[1]);
        StringCopy(FileName, argv[1]);
    } else {
        nameKey = RunNamePrompt(InputNameScreen);
        if (nameKey == KEY_ESC) return NormalEnd();
    }

    // An existing ordinary file is loaded; a name with no entry of any kind
    // must be one DOS can create. Every other name is refused before anything
    // on disk is touched: the save must never end up replacing an entry the
    // editor does not own, and the output field must hold the name whole.
    ClaimDriveOfFileName();
    ClearScreen();
    FindBuffer found{};
    switch (CheckFileName(FileName, FILE_NAME_FIELD_CHARS, found)) {
    case FileNameVerdict::ExistingFile: LoadKeyFile(); break;
    case FileNameVerdict::NoSuchEntry:
        if (!CanCreate(FileName)) return InvalidNameExit(nameKey, FileName);
        break;
    case FileNameVerdict::Invalid:
    case FileNameVerdict::DeviceOrDirectory:
    case FileNameVerdict::HiddenEntry: return InvalidNameExit(nameKey, FileName);
    }

    RunPrompt(DescriptionScreen, FileDescription, DESCRIPTION_CHARS);  // Esc keeps the text too

    for (;;) {
        const uint16_t picked = RunKeyList(KeyListMode::FunctionKeys);
        if (picked == LIST_ABORT) return NormalEnd();
        if (picked == LIST_SAVE) return SaveKeyFile() ? NormalEnd() : UnsavedEnd();
        const uint16_t substitute = RunKeyList(KeyListMode::SubstituteKeys);
        if (substitute != LIST_ABORT) EditorKeyList[picked].value = substitute;
    }
}
