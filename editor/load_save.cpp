// Loading the key file at start and saving it at the end.
//
// The save never puts the old file or anyone else's at risk: the new file is
// written whole under a name that DOS makes up for it in the target's
// directory (create unique file), every create, write and close is checked,
// and only then is the old file renamed to a second such name, the new one
// renamed into its place and the old one deleted. Any failure undoes what was
// done so far: the old file keeps its name and bytes, the new one goes. No
// file but the target is ever overwritten or deleted, except the save's own.
#include "console/dosfile.h"
#include "console/filename.h"
#include "console/format.h"
#include "console/keyboard.h"
#include "console/strings.h"
#include "console/timing.h"
#include "editor/editor.h"
#include "editor/prompt.h"
#include "editor/screens.h"
#include "resident/startup.h"

namespace {

// The target's directory, "." and "\\" in front of a bare name, and the name DOS makes.
constexpr uint16_t SAVE_PATH_BYTES = FILE_NAME_BYTES + 2 + UNIQUE_NAME_ROOM;

// Where the last component of a path starts: behind its last '\\', '/' or ':'.
uint16_t NameStart(const char* path) {
    uint16_t start = 0;
    for (uint16_t i = 0; path[i]; ++i) {
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = static_cast<uint16_t>(i + 1);
    }
    return start;
}

// printf-style text into buffer, cut to bytes - 1 characters and a NUL.
struct TextRoom {
    char* at;
    char* last;
};
void StoreChar(char ch, void* context) {
    TextRoom& room = *static_cast<TextRoom*>(context);
    if (room.at < room.last) *room.at++ = ch;
}
void FormatInto(char* buffer, uint16_t bytes, const char* format, ...) {
    TextRoom room{buffer, buffer + bytes - 1};
    va_list args;
    va_start(args, format);
    FormatToSink(StoreChar, &room, format, args);
    va_end(args);
    *room.at = '\0';
}

// A new empty file of the save's own in the directory of FileName, under a
// name that no entry there has; path receives its full name. A bare name or
// a drive alone gets ".\\": DOS then makes the file in the current directory
// (an empty directory would mean the root to some DOSes).
uint16_t CreateSaveFile(char (&path)[SAVE_PATH_BYTES]) {
    const uint16_t start = NameStart(FileName);
    uint16_t end = 0;
    for (; end < start; ++end) path[end] = FileName[end];
    if (start == 0 || FileName[start - 1] == ':') {
        path[end++] = '.';
        path[end++] = '\\';
    }
    path[end] = 0;
    return DosCreateUnique(path, SAVE_PATH_BYTES);
}

// Why one attempt to save failed, and the DOS error code behind it if any.
enum class SaveFault : uint8_t {
    None,
    InvalidName,
    DeviceOrDirectory,
    HiddenFile,
    ReadOnlyOrInUse,
    NoDirectory,
    NoDrive,
    WriteProtected,
    DiskFull,
    OtherDosError,
};
struct SaveOutcome {
    SaveFault fault;
    uint16_t dosCode;
};

// What the error of a failed DOS call means to the user. DOS answers a
// missing drive as it answers a missing directory (error 3), so the drive of
// the name is asked about. Access denied while a file is replaced is the
// file's doing (read-only, or opened by another program).
SaveOutcome FromDosError(uint16_t code, bool replacing) {
    // A critical error that the start-up's handler failed is the cause,
    // whatever code DOS then gives the call (83 in MS-DOS, 5 in FreeDOS).
    if (LastCriticalError == CRITICAL_WRITE_PROTECTED) return SaveOutcome{SaveFault::WriteProtected, code};
    if (LastCriticalError != CRITICAL_ERROR_NONE) return SaveOutcome{SaveFault::NoDrive, code};
    switch (code) {
    case DOS_PATH_NOT_FOUND:
        if (FileName[0] != '\0' && FileName[1] == ':' && !DosDriveExists(FileName[0]))
            return SaveOutcome{SaveFault::NoDrive, code};
        return SaveOutcome{SaveFault::NoDirectory, code};
    case DOS_WRITE_PROTECTED: return SaveOutcome{SaveFault::WriteProtected, code};
    case DOS_FAILED_ON_CRITICAL_ERROR:
    case DOS_INVALID_DRIVE:
    case DOS_DRIVE_NOT_READY: return SaveOutcome{SaveFault::NoDrive, code};
    case DOS_SHARING_VIOLATION:
    case DOS_LOCK_VIOLATION: return SaveOutcome{SaveFault::ReadOnlyOrInUse, code};
    case DOS_DISK_FULL: return SaveOutcome{SaveFault::DiskFull, code};
    case DOS_ACCESS_DENIED:
        if (replacing) return SaveOutcome{SaveFault::ReadOnlyOrInUse, code};
        break;
    default: break;
    }
    return SaveOutcome{SaveFault::OtherDosError, code};
}

constexpr SaveOutcome SAVED{SaveFault::None, 0};

// A write that DOS takes in part, without an error, ran out of disk space.
SaveOutcome WriteAll(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    const uint16_t written = DosWrite(handle, bytes, count);
    if (dosError != 0) return FromDosError(dosError, false);
    return written == count ? SAVED : SaveOutcome{SaveFault::DiskFull, 0};
}

// The key file into the open handle, front to back: the description, then one
// write per slot, until one fails; the file is closed either way.
SaveOutcome WriteKeyFile(uint16_t handle, const uint8_t (&image)[KEY_FILE_BYTES]) {
    SaveOutcome outcome = WriteAll(handle, image, DESCRIPTION_CHARS);
    for (uint16_t slot = 0; outcome.fault == SaveFault::None && slot < REMAP_SLOTS; ++slot) {
        outcome = WriteAll(handle, image + KeyFileSlotOffset(slot), KEY_FILE_SLOT_BYTES);
    }
    DosClose(handle);
    if (outcome.fault == SaveFault::None && dosError != 0) return FromDosError(dosError, false);
    return outcome;
}

// What a name that CheckFileName judged as verdict means to a save: refused
// as it stands, or None when only an attempt can tell.
SaveOutcome RefusedName(FileNameVerdict verdict) {
    switch (verdict) {
    case FileNameVerdict::Invalid: return SaveOutcome{SaveFault::InvalidName, 0};
    case FileNameVerdict::DeviceOrDirectory: return SaveOutcome{SaveFault::DeviceOrDirectory, 0};
    case FileNameVerdict::HiddenEntry: return SaveOutcome{SaveFault::HiddenFile, 0};
    default: return SAVED;
    }
}

// One attempt to put image under FileName, which CheckFileName judged as
// verdict (found describing an existing file). On a failure the disk is as it
// was.
SaveOutcome SaveUnderFileName(const uint8_t (&image)[KEY_FILE_BYTES], FileNameVerdict verdict,
                              const FindBuffer& found) {
    // Only an ordinary file is ever replaced; a name taken by anything else
    // or against the name rule is refused.
    const SaveOutcome refused = RefusedName(verdict);
    if (refused.fault != SaveFault::None) return refused;
    const bool replacing = verdict == FileNameVerdict::ExistingFile;
    if (replacing && (found.attributes & DOS_ATTRIBUTE_READ_ONLY)) return SaveOutcome{SaveFault::ReadOnlyOrInUse, 0};

    char fresh[SAVE_PATH_BYTES];
    const uint16_t handle = CreateSaveFile(fresh);
    if (dosError != 0) return FromDosError(dosError, false);
    const SaveOutcome written = WriteKeyFile(handle, image);
    if (written.fault != SaveFault::None) {
        DosDelete(fresh);
        return written;
    }
    // The old file's name while the new file takes its place: a name DOS
    // made up a moment ago, freed again just before the rename.
    char previous[SAVE_PATH_BYTES];
    if (replacing) {
        const uint16_t reserved = CreateSaveFile(previous);
        if (dosError == 0) {
            DosClose(reserved);
            DosDelete(previous);
        }
        if (dosError == 0) DosRename(FileName, previous);
        if (dosError != 0) {
            const uint16_t code = dosError;
            DosDelete(fresh);
            return FromDosError(code, true);
        }
    }
    DosRename(fresh, FileName);
    if (dosError != 0) {
        const uint16_t code = dosError;
        if (replacing) DosRename(previous, FileName);
        DosDelete(fresh);
        return FromDosError(code, replacing);
    }
    if (replacing) DosDelete(previous);
    return SAVED;
}

// The line that says why a save failed.
const char* ReasonLine(const SaveOutcome& outcome, char (&number)[REASON_BYTES]) {
    switch (outcome.fault) {
    case SaveFault::InvalidName: return NameRuleReason;
    case SaveFault::DeviceOrDirectory: return DeviceOrDirectoryReason;
    case SaveFault::HiddenFile: return HiddenFileReason;
    case SaveFault::ReadOnlyOrInUse: return ReadOnlyReason;
    case SaveFault::NoDirectory: return NoDirectoryReason;
    case SaveFault::NoDrive: return NoDriveReason;
    case SaveFault::WriteProtected: return WriteProtectedReason;
    case SaveFault::DiskFull: return DiskFullReason;
    default: break;
    }
    FormatInto(number, REASON_BYTES, "%s%u.", DosErrorReason, outcome.dosCode);
    return number;
}

// An existing file of another size than a key file's is someone else's data.
bool IsKeyFileSize(const FindBuffer& found) { return found.sizeHigh == 0 && found.sizeLow == KEY_FILE_BYTES; }

// The question's first line: the last part of FileName (at most 12
// characters by the name rule), then NotAKeyFile (18); when the file is being
// opened, its size of up to 10 digits in " (... bytes)" too, then the dot.
constexpr uint16_t QUESTION_BYTES = 12 + 18 + 10 + 10 + 1;

// Asks before such a file is replaced, under the field that shows its name.
// True when the user answers with Enter.
bool ReplaceConfirmed() {
    char question[QUESTION_BYTES];
    FormatInto(question, QUESTION_BYTES, "%s%s.", FileName + NameStart(FileName), NotAKeyFile);
    return AnsweredWithEnter(PromptNote{question, ReplaceOrEdit});
}

}  // namespace

bool EditAsKeyFileConfirmed(const FindBuffer& found) {
    if (IsKeyFileSize(found)) return true;
    const uint32_t size = static_cast<uint32_t>(found.sizeHigh) << 16 | found.sizeLow;
    char question[QUESTION_BYTES];
    FormatInto(question, QUESTION_BYTES, "%s%s (%lu byte%s).", FileName + NameStart(FileName), NotAKeyFile, size,
               size == 1 ? "" : "s");
    ShowNameBox(InputNameScreen);
    return AnsweredWithEnter(PromptNote{question, EditOrRename});
}

const char* NameRefusalReason(FileNameVerdict verdict, uint16_t dosCode, char (&number)[REASON_BYTES]) {
    const SaveOutcome refused = RefusedName(verdict);
    return ReasonLine(refused.fault != SaveFault::None ? refused : FromDosError(dosCode, false), number);
}

void LoadKeyFile() {
    // Read access is all the load needs: a read-only key file (or one on a
    // write-protected disk) is shown as it is, and saved under another name.
    const uint16_t handle = DosOpenForReading(FileName);
    if (dosError != 0) {
        ErrorBeep();
        return;
    }
    uint8_t bytes[KEY_FILE_BYTES];
    uint16_t count = DosRead(handle, bytes, KEY_FILE_BYTES);
    if (dosError != 0) count = 0;
    ReadKeyFileIntoEditor(bytes, count, FileDescription, EditorKeyList);
    DosClose(handle);
}

void ClaimDriveOfFileName() {
    if (FileName[0] == '\0' || FileName[1] != ':') return;  // the current drive is the active letter
    const char letter = static_cast<char>(FileName[0] & ~0x20);
    if (DosOtherActiveLetter(letter) == 0) return;
    char note[INSERT_DISKETTE_NOTE_BYTES];
    StringCopy(note, InsertDisketteNote);
    note[INSERT_DISKETTE_LETTER] = letter;
    ShowPromptNote(PromptNote{note, nullptr});
    ReadKey();
    DosMakeLetterActive(letter);
    ShowPromptNote(PromptNote{nullptr, nullptr});
}

bool SaveKeyFile() {
    uint8_t image[KEY_FILE_BYTES];
    FormatKeyFile(FileDescription, EditorKeyList, image);
    // Every ending key saves, Esc too, until a save has failed; from then on
    // the prompt shows why it came back, and Esc gives up.
    char number[REASON_BYTES];
    PromptNote failure{SaveFailedMessage, nullptr};
    bool failed = false;
    bool beep = false;
    for (;;) {
        const uint16_t key = RunNamePrompt(OutputNameScreen, failed ? &failure : nullptr, beep);
        beep = false;
        if (failed && key == KEY_ESC) return false;
        ClaimDriveOfFileName();
        FindBuffer found{};
        const FileNameVerdict verdict = CheckFileName(FileName, FILE_NAME_FIELD_CHARS, found);
        if (verdict == FileNameVerdict::ExistingFile && !IsKeyFileSize(found) && !ReplaceConfirmed()) continue;
        LastCriticalError = CRITICAL_ERROR_NONE;
        const SaveOutcome outcome = SaveUnderFileName(image, verdict, found);
        if (outcome.fault == SaveFault::None) return true;
        failure.second = ReasonLine(outcome, number);
        failed = beep = true;
    }
}
