// The key catalogues, built at compile time from the short names, and
// the value-name lookup. The tables are constant-initialised: no code runs at
// start to fill them.
#include "keymodel/catalogue.h"

// Never defined: reaching it during constant evaluation makes the build fail.
void KeyNameDoesNotFitItsField();

namespace {

// Writes one padded name: a blank, the text, blanks up to width, a NUL after.
struct NameWriter {
    // The field must have width + 1 bytes, because Finish puts the NUL at index width.
    char* out;
    uint16_t width;
    uint16_t at = 0;

    consteval NameWriter(char* field, uint16_t fieldWidth) : out(field), width(fieldWidth) { Put(' '); }
    consteval void Put(char c) {
        // Calling a function that is not constexpr is no constant expression, so a name that is
        // too long stops the build here. The leading blank takes one place: a width of 20 leaves
        // 19 for the text.
        if (at >= width) KeyNameDoesNotFitItsField();
        out[at++] = c;
    }
    // The NUL of text is not copied, so pieces can follow one another: "Shift ", then 'F', then
    // 10.
    consteval void Put(const char* text) {
        while (*text) Put(*text++);
    }
    // Handles 0 to 99 without a leading zero: 7 gives "7", 12 gives "12". From 100 on the first
    // character would no longer be a digit.
    consteval void PutNumber(uint16_t n) {
        if (n >= 10) Put(static_cast<char>('0' + n / 10));
        Put(static_cast<char>('0' + n % 10));
    }
    // Must be the last call on a field, since until then it has neither its padding nor its NUL.
    consteval void Finish() {
        while (at < width) out[at++] = ' ';
        out[width] = 0;
    }
};

// "F1" ... "Alt F12" for function-key entry i, padded to width.
consteval void WriteFunctionKeyName(char* field, uint16_t width, uint16_t index) {
    const char* const STATE_PREFIX[4] = {"", "Shift ", "Ctrl ", "Alt "};
    NameWriter w(field, width);
    // The quotient picks the shift state and the remainder the key. Index 21 gives 21 / 12 = 1,
    // "Shift ", and 21 % 12 + 1 = 10, so "Shift F10".
    w.Put(STATE_PREFIX[index / FUNCTION_KEYS_PER_STATE]);
    w.Put('F');
    w.PutNumber(index % FUNCTION_KEYS_PER_STATE + 1);
    w.Finish();
}

consteval FunctionKeyList MakeFunctionKeyList() {
    FunctionKeyList list{};
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        WriteFunctionKeyName(list[i].name, FUNCTION_KEY_NAME_CHARS, i);
        list[i].scan = FunctionKeyScan(i);
        // Starting from the identity code is what makes ValueName show an untouched entry under
        // its own name.
        list[i].value = FunctionKeyIdentity(i);
    }
    return list;
}

consteval SubstituteKeyList MakeSubstituteKeyList() {
    struct Key {
        const char* name;
        KeyCode code;
    };
    // Entries 0 to 24: cursor, editing and keypad keys as the BIOS reports them.
    const Key CURSOR_KEYS[SUBSTITUTE_FIRST_FUNCTION_KEY] = {
        {"White Home", 0x4700},       {"White Up Arrow", 0x4800},   {"White PgUp", 0x4900},
        {"Gray -", 0x4A2D},           {"White Left Arrow", 0x4B00}, {"White Right Arrow", 0x4D00},
        {"Gray +", 0x4E2B},           {"Gray *", 0x372A},           {"White End", 0x4F00},
        {"White Down Arrow", 0x5000}, {"White PgDn", 0x5100},       {"White Ins", 0x5200},
        {"White Del", 0x5300},        {"Gray /", 0xE02F},           {"Gray Home", 0x47E0},
        {"Gray Up Arrow", 0x48E0},    {"Gray Page Up", 0x49E0},     {"Gray Left Arrow", 0x4BE0},
        {"Gray Right Arrow", 0x4DE0}, {"Gray End", 0x4FE0},         {"Gray Down Arrow", 0x50E0},
        {"Gray Page Down", 0x51E0},   {"Gray Insert", 0x52E0},      {"Gray Delete", 0x53E0},
        {"Keypad Enter", 0xE00D},
    };
    SubstituteKeyList list{};
    for (uint16_t i = 0; i < SUBSTITUTE_FIRST_FUNCTION_KEY; ++i) {
        NameWriter w(list.entries[i].name, SUBSTITUTE_NAME_CHARS);
        // An entry missing from the table above would have a null name, and reading it here would
        // fail the build.
        w.Put(CURSOR_KEYS[i].name);
        w.Finish();
        list.entries[i].code = CURSOR_KEYS[i].code;
    }
    // Entries 25 to 72: the function keys in FunctionKeyList order, identity codes.
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        // Function key 10, F11, lands in entry 25 + 10 = 35.
        SubstituteKeyEntry& e = list.entries[SUBSTITUTE_FIRST_FUNCTION_KEY + i];
        WriteFunctionKeyName(e.name, SUBSTITUTE_NAME_CHARS, i);
        e.code = FunctionKeyIdentity(i);
    }
    return list;
}

// Whether a field holds " text", blanks up to width and a NUL.
consteval bool HoldsName(const char* field, uint16_t width, const char* text) {
    if (field[0] != ' ') return false;
    uint16_t at = 1;
    for (; *text; ++text, ++at) {
        // The width is tested before the character is read, so a text that is too long gives false
        // and no read past the field.
        if (at >= width || field[at] != *text) return false;
    }
    for (; at < width; ++at) {
        if (field[at] != ' ') return false;
    }
    return field[width] == 0;
}

// With distinct codes, the first match FindSubstitute returns is also the sole one, so a code has
// one name.
consteval bool CodesAreDistinctAndNoFeedCommands(const SubstituteKeyList& list) {
    for (uint16_t i = 0; i < SUBSTITUTE_KEY_COUNT; ++i) {
        if (IsFeedCommand(list[i].code)) return false;
        // Starting at i + 1 compares each pair once and no entry with itself.
        for (uint16_t j = i + 1; j < SUBSTITUTE_KEY_COUNT; ++j) {
            if (list[i].code == list[j].code) return false;
        }
    }
    return true;
}

}  // namespace

constexpr FunctionKeyList FunctionKeyCatalogue = MakeFunctionKeyList();
constexpr SubstituteKeyList SubstituteKeys = MakeSubstituteKeyList();

constexpr uint16_t FN = FUNCTION_KEY_NAME_CHARS;
constexpr uint16_t SN = SUBSTITUTE_NAME_CHARS;
static_assert(HoldsName(FunctionKeyCatalogue[0].name, FN, "F1"));
static_assert(HoldsName(FunctionKeyCatalogue[11].name, FN, "F12"));
static_assert(HoldsName(FunctionKeyCatalogue[21].name, FN, "Shift F10"));
static_assert(HoldsName(FunctionKeyCatalogue[47].name, FN, "Alt F12"));
// Entry 10 is plain F11. Entry 47 is Alt F12: FunctionKeyScan adds 2 * 3 + 1 to SCAN_F11, 0x85 + 7
// = 0x8C, and the identity code shifts that to 0x8C00.
static_assert(FunctionKeyCatalogue[10].scan == 0x85 && FunctionKeyCatalogue[47].value == 0x8C00);
static_assert(HoldsName(SubstituteKeys[5].name, SN, "White Right Arrow") && SubstituteKeys[5].code == 0x4D00);
static_assert(HoldsName(SubstituteKeys[15].name, SN, "Gray Up Arrow") && SubstituteKeys[15].code == 0x48E0);
static_assert(HoldsName(SubstituteKeys[35].name, SN, "F11") && SubstituteKeys[35].code == 0x8500);
static_assert(HoldsName(SubstituteKeys[72].name, SN, "Alt F12") && SubstituteKeys[72].code == 0x8C00);
static_assert(CodesAreDistinctAndNoFeedCommands(SubstituteKeys));

// Replaces the whole list, so values set earlier are lost. The catalogue itself is constant and
// stays as it was.
void InitFunctionKeyList(FunctionKeyList& list) { list = FunctionKeyCatalogue; }

// The result points into paddedName, which must outlive it, and is not ended by a NUL at length:
// callers have to use the length. For the 20-character "F1" field the count starts at 19 and drops
// to 2; a field of blanks gives 0.
KeyName TrimmedName(const char* paddedName) {
    const char* text = paddedName[0] == ' ' ? paddedName + 1 : paddedName;
    uint16_t length = 0;
    while (text[length] != 0) ++length;
    while (length > 0 && text[length - 1] == ' ') --length;
    return {text, length};
}

uint16_t FindSubstitute(KeyCode code) {
    uint16_t i = 0;
    while (i < SUBSTITUTE_KEY_COUNT && SubstituteKeys[i].code != code) ++i;
    return i;
}

const char* ValueName(const FunctionKeyList& list, uint16_t index) {
    // A value no substitute has: " XXXX" and blanks, like a substitute name.
    static char unknownName[SUBSTITUTE_NAME_CHARS + 1];
    constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

    if (index >= FUNCTION_KEY_COUNT) return "";
    const FunctionKeyEntry& entry = list[index];
    // This test has to come before the search: the function keys are substitutes too, so the
    // search would find the same key but return its 25-character field.
    if (entry.value == IdentityCode(entry.scan)) return entry.name;
    const uint16_t substitute = FindSubstitute(entry.value);
    if (substitute < SUBSTITUTE_KEY_COUNT) return SubstituteKeys[substitute].name;
    unknownName[0] = ' ';
    for (uint16_t d = 0; d < 4; ++d) {
        // Takes the highest digit first: for 0x1E61 the shifts 12, 8, 4 and 0 give 1, E, 6 and 1.
        unknownName[1 + d] = HEX_DIGITS[(entry.value >> (12 - 4 * d)) & 0xF];
    }
    // The blank and the four digits fill places 0 to 4, so the padding starts at 5.
    for (uint16_t i = 5; i < SUBSTITUTE_NAME_CHARS; ++i) unknownName[i] = ' ';
    unknownName[SUBSTITUTE_NAME_CHARS] = 0;
    return unknownName;
}
