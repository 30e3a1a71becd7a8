// Fuzz target: the line input field with any buffer, width, start index, mode
// and key sequence, including a key source that moves the index anywhere.
// Every store must land in the screen's cells and the cursor on the screen;
// nothing may be written outside the buffer (an exact-size heap copy, so the
// sanitizer sees it); the result must have the NUL within the field, only
// blanks behind it, and the index inside the text; a hang or a crash is a
// finding.
//
// Input: geometry, width, start column, start row, start index (2 bytes, low
// first), insert mode, then width bytes of buffer, then keys (2 bytes each,
// low first). The key word FFFEh sets the index to the word after it.
#include <stdint.h>
#include <string.h>

#include <memory>

#include "console/lineinput.h"
#include "tests/console/checking_screen.h"

namespace {

constexpr uint16_t SET_INDEX = 0xFFFE;
constexpr uint16_t ESC = KEY_ESC;

const uint8_t* keys;
size_t keysLeft;

uint16_t Word() {
    uint16_t w = static_cast<uint16_t>(keys[0] | keys[1] << 8);
    keys += 2;
    keysLeft -= 2;
    return w;
}

// When the input runs out the user presses Esc.
uint16_t FromInput(uint16_t* index) {
    while (keysLeft >= 2) {
        uint16_t key = Word();
        if (key != SET_INDEX) return key;
        if (keysLeft >= 2) *index = Word();
    }
    return ESC;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    checking::Geometry(data[0]);
    column = static_cast<uint16_t>(data[2] % columns);
    row = static_cast<uint16_t>(data[3] % rows);
    // The field lies within its row, as every caller places it.
    uint16_t width = static_cast<uint16_t>(data[1] % (columns - column + 1));
    uint16_t index = static_cast<uint16_t>(data[4] | data[5] << 8);
    insertMode = data[6] & 1;
    data += 7;
    size -= 7;

    size_t initial = size < width + 1u ? size : width + 1u;
    std::unique_ptr<char[]> storage(new char[width + 1u]);
    char* buffer = storage.get();
    memset(buffer, 0, width + 1u);
    memcpy(buffer, data, initial);
    keys = data + initial;
    keysLeft = size - initial;

    uint16_t fieldColumn = column;
    uint16_t fieldRow = row;
    EditLine(buffer, width, &index, &FromInput);

    checking::Require(column == fieldColumn && row == fieldRow);
    checking::Require(memchr(buffer, '\0', width + 1u) != nullptr);
    // No NUL was typed: behind the one that ends the text only blanks remain.
    const char* end = static_cast<const char*>(memchr(buffer, '\0', width + 1u));
    for (const char* p = end + 1; p < buffer + width; ++p) checking::Require(*p == ' ');
    checking::Require(width == 0 ? index == 0 : index < width);
    return 0;
}
