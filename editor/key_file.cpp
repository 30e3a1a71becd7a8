// Loading the key file at start and saving it at the end.
//
// The save never puts the old file at risk: the new file is written whole
// under SAVE_TEMPORARY_NAME in the target's directory, every create, write and
// close is checked, and only then is the old file moved aside, the new one
// renamed into its place and the old one deleted. Any failure undoes what was
// done so far: the old file keeps its name and bytes, the temporary file goes.
#include "console/dosfile.h"
#include "console/filename.h"
#include "console/strings.h"
#include "console/timing.h"
#include "editor/editor.h"
#include "editor/screens.h"

namespace {

constexpr uint16_t PATH_BYTES = FILE_NAME_BYTES + sizeof(SAVE_TEMPORARY_NAME);

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (UpperCase(*a) != UpperCase(*b)) return false;
    }
    return *a == *b;
}

// Where the last component of a path starts: behind its last '\', '/' or ':'.
uint16_t NameStart(const char* path) {
    uint16_t start = 0;
    for (uint16_t i = 0; path[i]; ++i) {
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = static_cast<uint16_t>(i + 1);
    }
    return start;
}

// name in the directory of path.
void SiblingPath(char (&out)[PATH_BYTES], const char* path, const char* name) {
    const uint16_t start = NameStart(path);
    for (uint16_t i = 0; i < start; ++i) out[i] = path[i];
    StringCopy(out + start, name);
}

bool WriteAll(uint16_t handle, const uint8_t* bytes, uint16_t count) {
    const uint16_t written = DosWrite(handle, bytes, count);
    return dosError == 0 && written == count;
}

// The key file under `path`, front to back: the description, then one write
// per slot. False when any call fails or writes short; the file is closed
// either way.
bool WriteKeyFile(const char* path, const uint8_t (&image)[KEY_FILE_BYTES]) {
    const uint16_t handle = DosCreate(path, 0);
    if (dosError != 0) return false;
    bool ok = WriteAll(handle, image, DESCRIPTION_CHARS);
    for (uint16_t slot = 0; ok && slot < REMAP_SLOTS; ++slot) {
        ok = WriteAll(handle, image + KeyFileSlotOffset(slot), KEY_FILE_SLOT_BYTES);
    }
    DosClose(handle);
    return ok && dosError == 0;
}

}  // namespace

void LoadKeyFile() {
    const uint16_t handle = DosOpen(FileName);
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
    RunNamePrompt(OutputNameScreen);   // every ending key saves

    uint8_t image[KEY_FILE_BYTES];
    FormatKeyFile(FileDescription, EditorKeyList, image);

    // The save's own names cannot be the target: writing the new file would
    // overwrite the old one before it is complete.
    const char* targetName = FileName + NameStart(FileName);
    if (SameName(targetName, SAVE_TEMPORARY_NAME) || SameName(targetName, SAVE_PREVIOUS_NAME)) return false;

    // Only an ordinary file is ever replaced; a name taken by anything else
    // (hidden or system file, directory, device) or holding a wildcard is
    // refused.
    FindBuffer found{};
    const FileNameVerdict verdict = CheckFileName(FileName, FILE_NAME_FIELD_CHARS, found);
    if (verdict == FileNameVerdict::Invalid) return false;
    const bool replacing = verdict == FileNameVerdict::ExistingFile;
    if (replacing && (found.attributes & DOS_ATTRIBUTE_READ_ONLY)) return false;

    char temporary[PATH_BYTES];
    char previous[PATH_BYTES];
    SiblingPath(temporary, FileName, SAVE_TEMPORARY_NAME);
    SiblingPath(previous, FileName, SAVE_PREVIOUS_NAME);

    if (!WriteKeyFile(temporary, image)) {
        DosDelete(temporary);
        return false;
    }
    if (replacing) {
        DosDelete(previous);   // left over from a save that was cut short
        DosRename(FileName, previous);
        if (dosError != 0) {
            DosDelete(temporary);
            return false;
        }
    }
    DosRename(temporary, FileName);
    if (dosError != 0) {
        if (replacing) DosRename(previous, FileName);
        DosDelete(temporary);
        return false;
    }
    if (replacing) DosDelete(previous);
    return true;
}
