// Fuzz target: arbitrary bytes of any length as a key file, through both readers,
// then the editor's writer. Checks what each reader promises; any mismatch aborts.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "keymodel/keyfile.h"

namespace {

void Require(bool condition) {
    if (!condition) abort();
}

uint16_t CoveredSlots(size_t size) {
    if (size < KEY_FILE_TABLE_OFFSET) return 0;
    const size_t slots = (size - KEY_FILE_TABLE_OFFSET) / KEY_FILE_SLOT_BYTES;
    return static_cast<uint16_t>(slots < REMAP_SLOTS ? slots : REMAP_SLOTS);
}

KeyCode WordAt(const uint8_t* data, uint16_t slot) {
    const uint16_t at = KeyFileSlotOffset(slot);
    return static_cast<KeyCode>(data[at] | data[at + 1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint16_t covered = CoveredSlots(size);

    RemapTable table;
    memset(&table, 0x5A, sizeof table);
    Require(ReadRemapTable(data, size, table) == covered);
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        Require(table.slots[slot] == (slot < covered ? WordAt(data, slot) : SlotIdentityCode(slot)));
    }

    FileDescriptionText description;
    memset(description, 0, sizeof description);
    FunctionKeyList list;
    InitFunctionKeyList(list);
    Require(ReadKeyFileIntoEditor(data, size, description, list) == covered);
    Require(description[DESCRIPTION_CHARS] == 0);
    for (uint16_t i = 0; i < DESCRIPTION_CHARS; ++i)
        Require(description[i] == (i < size ? static_cast<char>(data[i]) : 0));
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        const uint16_t slot = SlotOfFunctionKey(i);
        Require(list[i].value == (slot < covered ? WordAt(data, slot) : FunctionKeyIdentity(i)));
        const char* name = ValueName(list, i);
        const size_t length = strlen(name);
        Require(length == FUNCTION_KEY_NAME_CHARS || length == SUBSTITUTE_NAME_CHARS);
    }

    // What the editor writes back: fixed slots identity, values kept, and a
    // description that reads back and writes again to the same bytes.
    uint8_t file[KEY_FILE_BYTES];
    FormatKeyFile(description, list, file);
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) Require(WordAt(file, slot) == SlotValue(list, slot));
    FileDescriptionText again;
    memset(again, 0, sizeof again);
    FunctionKeyList listAgain;
    InitFunctionKeyList(listAgain);
    Require(ReadKeyFileIntoEditor(file, sizeof file, again, listAgain) == REMAP_SLOTS);
    Require(memcmp(&listAgain, &list, sizeof list) == 0);
    uint8_t fileAgain[KEY_FILE_BYTES];
    FormatKeyFile(again, listAgain, fileAgain);
    Require(memcmp(file, fileAgain, sizeof file) == 0);
    return 0;
}
