// The editor's key-file reader and writer: the file's 48-byte description and
// 82 slots, mapped to and from the function-key list in catalogue order.
#include "keymodel/keyfile.h"

namespace {

constexpr uint8_t BLANK = ' ';

// Takes a bare pointer because FormatKeyFile passes the start of its 212-byte buffer, which cannot
// bind to a 48-byte array reference. The caller must provide 48 writable bytes, and all of them
// are written.
void FormatDescriptionInto(const char* text, uint8_t* field) {
    uint16_t length = 0;
    while (length < DESCRIPTION_CHARS && text[length] != 0) ++length;
    while (length > 0 && static_cast<uint8_t>(text[length - 1]) == BLANK) --length;
    for (uint16_t i = 0; i < length; ++i) field[i] = static_cast<uint8_t>(text[i]);
    // A text of 48 characters fills the field and gets no NUL. "AB  " becomes A, B, NUL and 45
    // blanks.
    if (length < DESCRIPTION_CHARS) {
        field[length] = 0;
        for (uint16_t i = length + 1; i < DESCRIPTION_CHARS; ++i) field[i] = BLANK;
    }
}

}  // namespace

uint16_t ReadKeyFileIntoEditor(const uint8_t* bytes, size_t length, FileDescriptionText& description,
                               FunctionKeyList& list) {
    for (uint16_t i = 0; i < DESCRIPTION_CHARS && i < length; ++i) {
        description[i] = static_cast<char>(bytes[i]);
    }
    uint16_t taken = 0;
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        const uint16_t at = KeyFileSlotOffset(slot);
        // Offsets rise with the slot, so the first incomplete word ends the reading. With 51
        // bytes, slot 0 (48-49) is taken and slot 1, which needs 52, is not.
        if (length < static_cast<size_t>(at) + KEY_FILE_SLOT_BYTES) break;
        const uint16_t entry = FunctionKeyOfSlot(slot);
        if (entry != NO_FUNCTION_KEY) list[entry].value = static_cast<KeyCode>(bytes[at] | bytes[at + 1] << 8);
        // Fixed slots count too, although their values are dropped.
        ++taken;
    }
    return taken;
}

void FormatDescription(const char* text, uint8_t (&field)[DESCRIPTION_CHARS]) { FormatDescriptionInto(text, field); }

KeyCode SlotValue(const FunctionKeyList& list, uint16_t slot) {
    const uint16_t entry = FunctionKeyOfSlot(slot);
    // Fixed slot 10, for example, gives scan code 0x45 and so 0x4500, which FormatKeyFile stores
    // as 00 45 at offset 68.
    return entry == NO_FUNCTION_KEY ? SlotIdentityCode(slot) : list[entry].value;
}

void FormatKeyFile(const FileDescriptionText& description, const FunctionKeyList& list,
                   uint8_t (&file)[KEY_FILE_BYTES]) {
    FormatDescriptionInto(description, file);
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        const KeyCode value = SlotValue(list, slot);
        const uint16_t at = KeyFileSlotOffset(slot);
        file[at] = static_cast<uint8_t>(value);
        file[at + 1] = static_cast<uint8_t>(value >> 8);
    }
}
