// The line input field. The field always holds exactly width characters while
// it is edited, blank-padded, and is redrawn whole after every key.
#include "console/lineinput.h"
#include "console/screen.h"

uint16_t insertMode = 0;

namespace {

constexpr char BLANK = ' ';
constexpr uint8_t SCAN_G = 0x22;  // its character code is typed, whatever it is
constexpr uint8_t FIRST_TYPABLE = 0x20;

// The separate keys of the extended keyboard functions and their twins:
// the grey cursor block reports character code E0h where the keypad reports
// 00h, the keypad Enter, Ctrl+Enter and "/" scan code E0h where the main
// block reports 1Ch and 35h.
constexpr uint8_t GREY_CURSOR_SCANS[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53,
                                         0x77, 0x8D, 0x84, 0x73, 0x74, 0x75, 0x91, 0x76, 0x92, 0x93};
constexpr uint8_t SCAN_KEYPAD_SEPARATE = 0xE0;
struct KeyPair {
    uint16_t separate;
    uint16_t twin;
};
constexpr KeyPair KEYPAD_SEPARATE_TWINS[] = {{KEY_KEYPAD_ENTER, KEY_ENTER}, {0xE00A, KEY_CTRL_ENTER}, {0xE02F, 0x352F}};

uint16_t KeypadTwin(uint16_t key) {
    const uint8_t scan = KeyScan(key);
    if (KeyChar(key) == CHAR_GRAY) {
        for (uint8_t grey : GREY_CURSOR_SCANS) {
            if (grey == scan) return IdentityCode(scan);
        }
    } else if (scan == SCAN_KEYPAD_SEPARATE) {
        for (const KeyPair& pair : KEYPAD_SEPARATE_TWINS) {
            if (pair.separate == key) return pair.twin;
        }
    }
    return key;
}

// An index from outside the field is taken as at entry: a larger positive one
// means the end of the text, a negative one its start.
uint16_t IntoField(uint16_t i, const char* buffer, uint16_t width) {
    if (i < width) return i;
    return static_cast<int16_t>(i) > 0 ? TextEnd(buffer, width) : TextStart(buffer, width);
}

struct Field {
    char* buffer;
    uint16_t width;
    uint16_t last;
    uint16_t i;
    uint16_t start;
    uint16_t end;

    void Right() {
        if (++i > last) {
            i = last;
            if (buffer[0] == BLANK) DeleteAt(buffer, width, 0);
        }
    }
    void Left() {
        if (i > 0) --i;
        else if (buffer[last] == BLANK) InsertAt(buffer, width, 0, BLANK);
    }
    void Home() { i = i > start ? start : 0; }
    void End() { i = i < end ? end : last; }
    void Type(char ch) {
        if (insertMode) InsertAt(buffer, width, i, ch);
        buffer[i] = ch;
        Right();
    }

    // Does the editing key's action; false when the key is no editing key.
    bool Edit(uint16_t key) {
        switch (key) {
        case KEY_RIGHT: Right(); return true;
        case KEY_LEFT: Left(); return true;
        case KEY_BACKSPACE:
            if (i > 0) DeleteAt(buffer, width, --i);
            return true;
        case KEY_DEL: DeleteAt(buffer, width, i); return true;
        case KEY_INS: insertMode = !insertMode; return true;
        case KEY_HOME: Home(); return true;
        case KEY_END: End(); return true;
        case KEY_TAB:
            if (i < start) i = start;
            else End();
            return true;
        case KEY_SHIFT_TAB:
            if (i > end) i = end;
            else Home();
            return true;
        default: return false;
        }
    }
};

constexpr uint16_t EDITING_KEYS[] = {KEY_RIGHT, KEY_LEFT, KEY_BACKSPACE, KEY_DEL,      KEY_INS,
                                     KEY_HOME,  KEY_END,  KEY_TAB,       KEY_SHIFT_TAB};

bool IsEditingKey(uint16_t key) {
    for (uint16_t k : EDITING_KEYS) {
        if (k == key) return true;
    }
    return false;
}

// What key K, no editing key, does: type its character code, end the input,
// or nothing. The G key types its character code whatever it is (Ctrl+G a
// bell character), except character 0 (Alt+G): a NUL in the field would end
// the text there while the field still showed what follows it.
enum class KeyRole : uint8_t { Types, EndsInput, Ignored };

KeyRole RoleOf(uint16_t key) {
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    uint8_t ch = static_cast<uint8_t>(key);
    if (key & 0x8000) return KeyRole::EndsInput;
    if (scan == SCAN_G) return ch != '\0' ? KeyRole::Types : KeyRole::Ignored;
    return ch >= FIRST_TYPABLE ? KeyRole::Types : KeyRole::EndsInput;
}

}  // namespace

uint16_t TextStart(const char* buffer, uint16_t width) {
    for (uint16_t p = 0; p < width; ++p) {
        if (buffer[p] != BLANK) return p;
    }
    return 0;
}

uint16_t TextEnd(const char* buffer, uint16_t width) {
    for (uint16_t p = width; p > 0; --p) {
        if (buffer[p - 1] != BLANK) return p < width ? p : static_cast<uint16_t>(width - 1);
    }
    return 0;
}

char DeleteAt(char* buffer, uint16_t width, uint16_t p) {
    char removed = buffer[p];
    for (uint16_t q = p; q + 1 < width; ++q) buffer[q] = buffer[q + 1];
    buffer[width - 1] = BLANK;
    return removed;
}

char InsertAt(char* buffer, uint16_t width, uint16_t p, char ch) {
    char dropped = buffer[width - 1];
    for (uint16_t q = static_cast<uint16_t>(width - 1); q > p; --q) buffer[q] = buffer[q - 1];
    buffer[p] = ch;
    return dropped;
}

uint16_t EditLine(char* buffer, uint16_t width, uint16_t* index, KeySource source) {
    // A NUL within the field and every place behind it become blanks.
    bool blanks = false;
    for (uint16_t p = 0; p < width; ++p) {
        if (buffer[p] == '\0') blanks = true;
        if (blanks) buffer[p] = BLANK;
    }
    buffer[width] = '\0';

    if (width == 0) {
        // No place to edit: keys are only judged.
        for (;;) {
            uint16_t none = 0;
            uint16_t key = KeypadTwin(source(&none));
            if (key == KEY_INS) insertMode = !insertMode;
            else if (!IsEditingKey(key) && RoleOf(key) == KeyRole::EndsInput) {
                *index = 0;
                return key;
            }
        }
    }

    Field field{buffer, width, static_cast<uint16_t>(width - 1), IntoField(*index, buffer, width), 0, 0};
    uint16_t fieldColumn = column;
    for (;;) {
        PlaceCursorAt(static_cast<uint16_t>(fieldColumn + field.i), static_cast<uint8_t>(row));
        SetCursorShape(insertMode ? insertCursorShape : normalCursorShape);
        WriteString(buffer);
        column = fieldColumn;
        field.start = TextStart(buffer, width);
        field.end = TextEnd(buffer, width);

        uint16_t i = field.i;
        uint16_t key = source(&i);
        field.i = IntoField(i, buffer, width);
        key = KeypadTwin(key);
        if (field.Edit(key)) continue;
        const KeyRole role = RoleOf(key);
        if (role == KeyRole::EndsInput) {
            *index = field.i < field.end ? field.i : field.end;
            if (buffer[field.end] == BLANK) buffer[field.end] = '\0';
            return key;
        }
        if (role == KeyRole::Types) field.Type(static_cast<char>(key));
    }
}
