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
#include "console/strings.h"
#include "console/timing.h"
#include "editor/editor.h"
#include "editor/screens.h"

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

bool WriteAll(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    const uint16_t written = DosWrite(handle, bytes, count);
    return dosError == 0 && written == count;
}

// The key file into the open handle, front to back: the description, then one
// write per slot. False when any call fails or writes short; the file is
// closed either way.
bool WriteKeyFile(uint16_t handle, const uint8_t (&image)[KEY_FILE_BYTES]) {
    bool ok = WriteAll(handle, image, DESCRIPTION_CHARS);
    for (uint16_t slot = 0; ok && slot < REMAP_SLOTS; ++slot) {
        ok = WriteAll(handle, image + KeyFileSlotOffset(slot), KEY_FILE_SLOT_BYTES);
    }
    DosClose(handle);
    return ok && dosError == 0;
}

// One attempt to put image under FileName. False: the disk is as it was.
bool SaveUnderFileName(const uint8_t (&image)[KEY_FILE_BYTES]) {
    // Only an ordinary file is ever replaced; a name taken by anything else
    // (hidden or system file, directory, device) or holding a wildcard is
    // refused.
    FindBuffer found{};
    const FileNameVerdict verdict = CheckFileName(FileName, FILE_NAME_FIELD_CHARS, found);
    if (verdict == FileNameVerdict::Invalid) return false;
    const bool replacing = verdict == FileNameVerdict::ExistingFile;
    if (replacing && (found.attributes & DOS_ATTRIBUTE_READ_ONLY)) return false;

    char fresh[SAVE_PATH_BYTES];
    const uint16_t handle = CreateSaveFile(fresh);
    if (dosError != 0) return false;
    if (!WriteKeyFile(handle, image)) {
        DosDelete(fresh);
        return false;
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
            DosDelete(fresh);
            return false;
        }
    }
    DosRename(fresh, FileName);
    if (dosError != 0) {
        if (replacing) DosRename(previous, FileName);
        DosDelete(fresh);
        return false;
    }
    if (replacing) DosDelete(previous);
    return true;
}

}  // namespace

void LoadKeyFile() {
    // Read access is all the load needs: a read-only key file (or one on a
    // write-protected disk) is shown as it is, and saved under another name.
    const uint16_t handle = DosOpenForReading(FileName);
    if (dosError != 0) {
        errorBeep();
        return;
    }
    uint8_t bytes[KEY_FILE_BYTES];
    uint16_t count = DosRead(handle, bytes, KEY_FILE_BYTES);
    if (dosError != 0) count = 0;
    ReadKeyFileIntoEditor(bytes, count, FileDescription, EditorKeyList);
    DosClose(handle);
}

bool SaveKeyFile() {
    uint8_t image[KEY_FILE_BYTES];
    FormatKeyFile(FileDescription, EditorKeyList, image);
    // Every ending key saves, Esc too, until a save has failed; from then on
    // the prompt shows why it came back, and Esc gives up.
    const char* failure = nullptr;
    for (;;) {
        const uint16_t key = RunNamePrompt(OutputNameScreen, failure);
        if (failure && key == KEY_ESC) return false;
        if (SaveUnderFileName(image)) return true;
        failure = SaveFailedMessage;
    }
}
