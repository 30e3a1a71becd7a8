// Key files for the C++ tests, made as the editor and `kbdfile make` make
// them: through the key model's FormatKeyFile, whose bytes
// tests/keymodel/keyfile_test.cpp pins down. Keys are named by their scan
// codes, 3Bh (F1) to 8Ch (Alt F12).
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "keymodel/catalogue.h"
#include "keymodel/keyfile.h"

namespace test_support {

// Where the word of the key with this scan code lies in a key file.
constexpr int KeyWordOffset(int scan) { return KeyFileSlotOffset(static_cast<uint16_t>(scan - REMAP_FIRST_SCAN)); }

// A key file's word at offset, low byte first.
inline void SetWord(std::string& file, int offset, uint16_t value) {
    file[offset] = static_cast<char>(value & 0xFF);
    file[offset + 1] = static_cast<char>(value >> 8);
}

// The 212 bytes of a key file with this description (its first 48
// characters) in which the keys of `codes` give their codes and every other
// key its own. A scan code of a fixed slot (45h to 53h, 79h to 84h), which no
// editor writes, has its word put over the identity code afterwards, for the
// files that show what the programs make of such a slot.
inline std::string KeyFileBytes(const std::string& description = {}, const std::map<uint8_t, KeyCode>& codes = {}) {
    FileDescriptionText text{};
    description.copy(text, DESCRIPTION_CHARS);
    FunctionKeyList list;
    InitFunctionKeyList(list);
    for (const auto& [scan, code] : codes) {
        if (scan < REMAP_FIRST_SCAN || scan > REMAP_LAST_SCAN)
            throw std::out_of_range("no key-file slot for this scan");
        const uint16_t entry = FunctionKeyOfSlot(RemapSlot(scan));
        if (entry != NO_FUNCTION_KEY) list[entry].value = code;
    }
    uint8_t bytes[KEY_FILE_BYTES];
    FormatKeyFile(text, list, bytes);
    std::string file(reinterpret_cast<const char*>(bytes), sizeof bytes);
    for (const auto& [scan, code] : codes) {
        if (FunctionKeyOfSlot(RemapSlot(scan)) == NO_FUNCTION_KEY) SetWord(file, KeyWordOffset(scan), code);
    }
    return file;
}

}  // namespace test_support
