// VORTREL: installs the key table of a key file as a resident function-key
// remapper, gives a resident copy of the same build the new table or replaces
// a copy of another version, or removes the copy with -u; /?, /S and /C FILE
// report without installing, /L FILE installs with the copy kept in
// conventional memory (remapper/switches.h).
#include "console/dosfile.h"
#include "console/filename.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/screen_template.h"
#include "console/strings.h"
#include "console/timing.h"
#include "keymodel/keyfile.h"
#include "remapper/identity.h"
#include "remapper/remapper.h"
#include "remapper/switches.h"
#include "resident/kernel.h"
#include "resident/startup.h"

const IdentityDescriptor ProgramIdentity __attribute__((section(".identity"))) = VORTREL_IDENTITY;
const char ProgramNotice[PROGRAM_NOTICE_BYTES] = "VORTREL function-key remapper  ";
StartupRoutine InitSteps[] = {BindFeedEndNotice, ResetRemoteCopy, InitDisplay, nullptr};

namespace {

StartupRoutine remapperResidentSteps[] = {InstallTimerTick, CalibrateDelay, nullptr};

char fileName[FILE_NAME_BYTES];
uint8_t keyFile[KEY_FILE_BYTES];
FindBuffer found;

constexpr char BANNER[] =
    "\xC9\xCD`\xBE\xBB`m"
    "\xBA"
    "                     VORTREL                                   "
    "\xBA`m"
    "\xBA"
    " Function-key remapper for programs that use the BIOS keyboard "
    "\xBA`m"
    "\xBA"
    " VORTREL keyfile installs a key table;  VORTREL -u removes it  "
    "\xBA`m"
    "\xC8\xCD`\xBE\xBC`n";

constexpr char NOT_INSTALLED[] = "Vortrel is not installed.";
constexpr char UNLOADED[] = "Vortrel has been unloaded.";
constexpr char NOT_REMOVED[] = "Vortrel could not be removed from memory.";
constexpr char INVALID_NAME[] = "The file name was invalid.";
constexpr char NO_NAME[] = "You must supply the file name on the command line.";

// One message at the position below the banner, then the exit code 1.
uint16_t Fail(const char* message, bool beep) {
    attribute = 0x07;
    RenderTemplate(message, nullptr, nullptr);
    if (beep) ErrorBeep();
    return 1;
}

// Reads the whole key file into keyFile; the byte count, or -1 when the file
// cannot be opened or read. The file is only read, so it is opened for reading
// only: a write-protected disk or a read-only file serves as well. A handle
// that turns out to be a character device is closed unread: reading the
// console or a serial line would wait for input, and a printer or NUL would
// deliver a table of zeros.
int16_t ReadKeyFile() {
    const uint16_t handle = DosOpenForReading(fileName);
    if (dosError) return -1;
    if (DosIsCharacterDevice(handle)) {
        DosClose(handle);
        return -1;
    }
    const uint16_t bytes = DosRead(handle, keyFile, KEY_FILE_BYTES);
    const bool readFailed = dosError != 0;
    DosClose(handle);
    return readFailed ? int16_t(-1) : static_cast<int16_t>(bytes);
}

}  // namespace

extern "C" uint16_t ProgramMain() {
    CalibrateDelay();
    SplitCommandTail();
    RenderTemplate(BANNER, nullptr, nullptr);
    PlaceCursor();

    const RemapperCommand command = ReadCommandLine();
    if (command.action == RemapperAction::Done) return command.exitCode;

    if (command.action == RemapperAction::Unload) {
        if (!FindResidentCopy()) return Fail(NOT_INSTALLED, true);
        if (!RemoveResidentCopy()) return Fail(NOT_REMOVED, true);
        return Fail(UNLOADED, false);
    }

    if (argc != 2) return Fail(NO_NAME, true);
    if (CheckFileName(argv[1], FILE_NAME_BYTES - 1, found) != FileNameVerdict::ExistingFile)
        return Fail(INVALID_NAME, true);
    StringCopy(fileName, argv[1]);

    // The new table is read before an older copy is touched, so that a file
    // that cannot be read leaves the old copy in place and working.
    const int16_t bytes = ReadKeyFile();
    if (bytes < 0) return Fail(INVALID_NAME, true);
    if (command.action == RemapperAction::Check)
        return ReportKeyFileCheck(keyFile, static_cast<uint16_t>(bytes), found);
    ReadRemapTable(keyFile, static_cast<uint16_t>(bytes), remapTable);
    if (FindResidentCopy()) {
        // A copy of this build takes the new table where it is, so memory
        // stays as the first installation left it; any other copy goes.
        if (ReplaceResidentTable()) {
            DetectEnhancedKeyboard();  // as below
            return 0;
        }
        if (!RemoveResidentCopy()) return Fail(NOT_REMOVED, false);
    }

    // Discards keys typed ahead of the installation; with the extended
    // functions there, plain requests are served F11 and F12 too.
    if (DetectEnhancedKeyboard()) UseExtendedPeeks();

    ResidentCodeEnd = Offset16(KernelCodeEnd);
    // The resident data: all the resident objects' data, from the linker's mark on.
    ResidentDataMark = static_cast<uint16_t>(Offset16(__resident_data_start) - 2);
    ResidentSteps = remapperResidentSteps;
    RequestResidency(PrivateStack, PRIVATE_STACK_BYTES);
    if (command.stayLow) StayInConventionalMemory();
    KeepInPspTail(&remapTable, sizeof(RemapTable));
    InstallKeyFilter(SubstituteKey, CALLBACK_STACK_BYTES, CALLBACK_OFFER_MASK);
    ResetKeyFeed();
    SetFeedMode(FEED_WORD_ITEMS | FEED_NOTIFY_ON_END);
    EnableKeyFilter();
    return 0;
}
