// The resident program's key-file reader. Kept apart from the
// editor's reader and writer so that Vortrel links none of the catalogue code.
#include "keymodel/keyfile.h"

uint16_t ReadRemapTable(const uint8_t* bytes, size_t length, RemapTable& table) {
    uint16_t taken = 0;
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        const uint16_t at = KeyFileSlotOffset(slot);
        if (length >= static_cast<size_t>(at) + KEY_FILE_SLOT_BYTES) {
            table.slots[slot] = static_cast<KeyCode>(bytes[at] | bytes[at + 1] << 8);
            ++taken;
        } else {
            table.slots[slot] = SlotIdentityCode(slot);
        }
    }
    return taken;
}
