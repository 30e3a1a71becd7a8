/*
 * Puts into words what the install makes of a key table, one output line at a time. CheckKeyFile
 * turns a file's bytes into a RemapTable, has the size and the remapped function keys reported,
 * then lists the altered fixed slots itself and closes with a verdict. The two naming functions
 * append to the caller's TextLine and return it, so that further text can be chained on.
 */
#include "keymodel/key_report.h"

#include "keymodel/catalogue.h"
#include "keymodel/keyfile.h"

TextLine& PutSlotName(TextLine& line, uint16_t slot) {
    const uint16_t entry = FunctionKeyOfSlot(slot);
    if (entry != NO_FUNCTION_KEY) return line.Put(TrimmedName(FunctionKeyCatalogue[entry].name));
    line.Put("fixed slot ").Decimal(slot).Put(" (scan code ");
    // Slots follow the scan codes without a gap, so the slot number is the distance from
    // REMAP_FIRST_SCAN.
    return line.Hex2(static_cast<uint8_t>(REMAP_FIRST_SCAN + slot)).Put("h)");
}

TextLine& PutValueName(TextLine& line, KeyCode value) {
    const uint16_t substitute = FindSubstitute(value);
    // The substitutes include the function keys, so 0x8500 comes out as "F11" and not as a code.
    if (substitute < SUBSTITUTE_KEY_COUNT) return line.Put(TrimmedName(SubstituteKeys[substitute].name));
    return line.Hex4(value);
}

uint16_t ReportRemappedKeys(const RemapTable& table, const TextOutput& out, uint16_t& unknown) {
    uint16_t remapped = 0;
    unknown = 0;
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        const KeyCode value = table.slots[SlotOfFunctionKey(i)];
        if (value == FunctionKeyIdentity(i)) continue;
        TextLine line;
        PutSlotName(line, SlotOfFunctionKey(i)).Put(" -> ");
        PutValueName(line, value);
        // PutValueName does not tell whether it wrote a name or a code, so the search is made
        // again.
        if (FindSubstitute(value) == SUBSTITUTE_KEY_COUNT) {
            line.Put(" (no key of the substitute list; delivered as it stands)");
            ++unknown;
        }
        line.SendTo(out);
        ++remapped;
    }
    return remapped;
}

bool ReportKeyFileSize(uint32_t fileSize, uint16_t coveredSlots, const TextOutput& out) {
    TextLine line;
    line.Decimal(fileSize).Put(fileSize == 1 ? " byte" : " bytes");
    if (fileSize == KEY_FILE_BYTES) {
        line.Put(", the size of a key file.").SendTo(out);
        return false;
    }
    if (fileSize > KEY_FILE_BYTES) {
        line.Put(", not 212: the install reads the first 212 and ignores the rest.").SendTo(out);
        return true;
    }
    line.Put(", not 212: ");
    if (coveredSlots == 0) line.Put("every slot keeps its own code.");
    else if (coveredSlots == REMAP_SLOTS - 1) line.Put("the last slot keeps its own code.");
    else line.Put("the ").Decimal(REMAP_SLOTS - coveredSlots).Put(" slots it does not cover keep their own codes.");
    line.SendTo(out);
    return true;
}

uint16_t CheckKeyFile(const uint8_t* bytes, uint16_t length, uint32_t fileSize, const TextOutput& out) {
    // From here on a length of 212 means at least that many bytes, which the choice of size below
    // relies on.
    if (length > KEY_FILE_BYTES) length = KEY_FILE_BYTES;
    RemapTable table;
    const uint16_t covered = ReadRemapTable(bytes, length, table);
    // The bytes read tell the size: a directory entry can be stale (an
    // emulator that keeps an old size after an attribute change). Only
    // beyond the 212 bytes a read takes does the entry say whether more follow.
    const uint32_t size = length < KEY_FILE_BYTES ? length : fileSize > KEY_FILE_BYTES ? fileSize : KEY_FILE_BYTES;
    // With 100 bytes read the size is 100, whatever the entry says. With 212 read, an entry of 300
    // gives 300 and an entry of 100 gives 212.
    bool findings = ReportKeyFileSize(size, covered, out);

    uint16_t unknown = 0;
    if (ReportRemappedKeys(table, out, unknown) == 0) SendLine(out, "No function key is remapped.");
    // A remapping to a known key is what a key file is for and does not count as a finding.
    if (unknown) findings = true;

    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        const KeyCode value = table.slots[slot];
        // Function-key slots were dealt with by ReportRemappedKeys.
        if (IsFunctionKeySlot(slot) || value == SlotIdentityCode(slot)) continue;
        TextLine line;
        PutSlotName(line, slot).Put(" holds ").Hex4(value).Put(", not ").Hex4(SlotIdentityCode(slot));
        line.Put("; those keys arrive as ").Hex4(value).Put('.').SendTo(out);
        findings = true;
    }

    SendLine(out, findings ? "The install takes this file with the findings above."
                           : "The install takes this file as it is.");
    return findings ? CHECK_WITH_FINDINGS : CHECK_AS_IS;
}
