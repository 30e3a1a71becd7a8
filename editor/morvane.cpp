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
#include "remapper/identity.h"
#include "resident/remote_filter.h"
#include "resident/startup.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = {8, {'M', 'R', 'V', 'N'}, 0x000A};
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "MORVANE key file editor 1.0    ";
StartupRoutine InitSteps[] = {InitDisplay, nullptr};

char FileName[FILE_NAME_BYTES];
FileDescriptionText FileDescription;
FunctionKeyList EditorKeyList;
Palette EditorPalette;
bool ResidentRemapsOff;

namespace {

constexpr uint16_t TITLE_WAIT_MS = 1000;
constexpr uint16_t EXIT_OK = 0;
constexpr uint16_t EXIT_FAILED = 1;

// Every end: the cursor as it was at start, the screen cleared to 0x07; a
// caller in another mode than 80-column text gets that mode back (cleared,
// the cursor at the top left). True when the mode was set back.
bool RestoreScreen() {
    RestoreCursor();
    attribute = 0x07;
    ClearScreen();
    return RestoreCallerMode();
}

// An end that leaves the start-up's exit path to run (a Ctrl-Break or a
// critical error) sets the caller's mode back there too.
StartupRoutine exitBeforeEditor = NoOperation;
void EndOfRun() {
    RestoreCallerMode();
    exitBeforeEditor();
}

uint16_t NormalEnd() {
    RestoreScreen();
    return EXIT_OK;
}

// The name could be neither found nor created. The report stays on the screen
// where the last screen left the output position: the prompt's field when the
// name was typed, the row below the title box when it came from the command
// line. Its last line says why, as a failed save would (verdict and the
// create's DOS error).
// In the caller's own mode, after a switch, the report goes through the BIOS,
// from the same place.
uint16_t InvalidNameExit(uint16_t nameKey, const char* name, FileNameVerdict verdict, uint16_t dosCode = 0) {
    char number[REASON_BYTES];
    const char* reason = NameRefusalReason(verdict, dosCode, number);
    if (RestoreScreen()) {
        PrintThroughBios("%s\nResult = %x\nFilename = %s\n%s\n", InvalidNameMessage, nameKey, name, reason);
        ErrorBeep();
        return EXIT_FAILED;
    }
    RenderTemplate(InvalidNameMessage, nullptr, nullptr);
    ErrorBeep();
    PrintFormatted("\nResult = %x\n", nameKey);
    PrintFormatted("Filename = %s\n", name);
    PrintFormatted("%s\n", reason);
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
// device, so the delete is harmless then. A refusal leaves in verdict and
// dosCode what the report says.
bool CanCreate(const char* name, FileNameVerdict& verdict, uint16_t& dosCode) {
    const uint16_t handle = DosCreate(name, 0);
    dosCode = dosError;
    if (dosError != 0) return false;
    const bool device = DosIsCharacterDevice(handle);
    DosClose(handle);
    DosDelete(name);
    if (device) verdict = FileNameVerdict::DeviceOrDirectory;
    return !device;
}

}  // namespace

extern "C" uint16_t ProgramMain() {
    SplitCommandTail();
    if (argc >= 2 && IsSwitchWord(argv[1], '?')) return ShowEditorHelp();  // before any screen
    InitFunctionKeyList(EditorKeyList);
    // The keys the user presses are the keys the lists and fields act on:
    // F10 saves even where the installed key file gives it another code.
    ResidentRemapsOff = SuspendResidentFilter(VORTREL_IDENTITY);
    UseEightyColumnText();
    exitBeforeEditor = ExitHook;
    ExitHook = EndOfRun;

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
        if (StringLength(argv[1]) >= FILE_NAME_BYTES)
            return InvalidNameExit(nameKey, argv[1], FileNameVerdict::Invalid);
        StringCopy(FileName, argv[1]);
    } else {
        nameKey = RunNamePrompt(InputNameScreen);
        if (nameKey == KEY_ESC) return NormalEnd();
    }

    // An existing ordinary file is loaded, one of another size than a key
    // file's only when the user says so (else the name is asked for again);
    // a name with no entry of any kind must be one DOS can create. Every
    // other name is refused before anything on disk is touched: the save
    // must never end up replacing an entry the editor does not own, and the
    // output field must hold the name whole.
    for (;;) {
        ClaimDriveOfFileName();
        FindBuffer found{};
        FileNameVerdict verdict = CheckFileName(FileName, FILE_NAME_FIELD_CHARS, found);
        uint16_t dosCode = 0;
        if (verdict == FileNameVerdict::ExistingFile) {
            if (EditAsKeyFileConfirmed(found)) {
                ClearScreen();
                LoadKeyFile();
                break;
            }
            nameKey = RunNamePrompt(InputNameScreen);
            if (nameKey == KEY_ESC) return NormalEnd();
            continue;
        }
        ClearScreen();
        if (verdict == FileNameVerdict::NoSuchEntry && CanCreate(FileName, verdict, dosCode)) break;
        return InvalidNameExit(nameKey, FileName, verdict, dosCode);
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
