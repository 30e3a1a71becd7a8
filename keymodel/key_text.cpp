// The text form of key files: the parser behind `kbdfile make` and the
// formatter behind `kbdfile show`. Portable and allocation-free, like the rest
// of the key model.
#include "keymodel/key_text.h"

#include "keymodel/key_report.h"
#include "keymodel/name_suggestion.h"

namespace {

constexpr char QUOTE = '"';
constexpr char DESCRIPTION_WORD[] = "description";
constexpr char COMMENT = '#';

// The characters of code page 437 from 80h to FFh, as Unicode code points.
constexpr uint16_t CP437_HIGH[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr uint8_t NO_CP437 = 0;  // no character of code page 437 is the code point
// 7Fh, ASCII's DEL, is a house in code page 437.
constexpr uint8_t CP437_HOUSE = 0x7F;
constexpr uint16_t HOUSE = 0x2302;

uint8_t Cp437Of(uint32_t codePoint) {
    if (codePoint < 0x80) return static_cast<uint8_t>(codePoint);
    if (codePoint == HOUSE) return CP437_HOUSE;
    for (uint16_t i = 0; i < 128; ++i)
        if (CP437_HIGH[i] == codePoint) return static_cast<uint8_t>(0x80 + i);
    return NO_CP437;
}

// One UTF-8 character at text: its code point and length (0: not UTF-8).
uint32_t DecodeUtf8(const char* text, uint32_t length, uint32_t& used) {
    const uint8_t first = static_cast<uint8_t>(text[0]);
    used = 0;
    uint32_t need, codePoint;
    if (first < 0x80) {
        used = 1;
        return first;
    }
    if (first >= 0xC2 && first <= 0xDF) need = 1, codePoint = first & 0x1Fu;
    else if (first >= 0xE0 && first <= 0xEF) need = 2, codePoint = first & 0x0Fu;
    else if (first >= 0xF0 && first <= 0xF4) need = 3, codePoint = first & 0x07u;
    else return 0;
    if (need >= length) return 0;
    for (uint32_t i = 1; i <= need; ++i) {
        const uint8_t next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8.
    const uint32_t least = need == 1 ? 0x80 : need == 2 ? 0x800 : 0x10000;
    if (codePoint < least || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return 0;
    used = need + 1;
    return codePoint;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Control characters have no place in a key text; a tab only separates.
bool IsControl(char c) { return static_cast<uint8_t>(c) < 0x20; }
// Folds the ASCII letters A to Z and returns other characters unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// A piece of one line: its start in the text and its column (1-based).
struct Span {
    const char* text;
    uint32_t length;
    uint32_t column;
};

// The column moves along with the start, so an error can still point into the line as it was
// written. No text is copied; the span keeps pointing into the caller's buffer.
Span Trim(Span s) {
    while (s.length && IsBlank(s.text[0])) {
        ++s.text;
        --s.length;
        ++s.column;
    }
    while (s.length && IsBlank(s.text[s.length - 1])) --s.length;
    return s;
}

// Whether the span names `name`: letters in any case, a run of blanks where
// the name has one blank.
bool Names(Span s, KeyName name) {
    // i walks the span and j the name. In "Shift   F1" the three blanks advance i by three but j
    // by one, so the text still matches "Shift F1".
    uint32_t i = 0;
    uint16_t j = 0;
    while (i < s.length && j < name.length) {
        if (IsBlank(s.text[i])) {
            if (name.text[j] != ' ') return false;
            while (i < s.length && IsBlank(s.text[i])) ++i;
        } else if (Lower(s.text[i]) != Lower(name.text[j])) {
            return false;
        } else {
            ++i;
        }
        ++j;
    }
    // Both must be used up, or "F1" would match "F11" and the other way round.
    return i == s.length && j == name.length;
}

bool IsDescriptionWord(Span s) { return Names(s, KeyName{DESCRIPTION_WORD, sizeof DESCRIPTION_WORD - 1}); }

uint16_t FindFunctionKey(Span s) {
    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        if (Names(s, TrimmedName(FunctionKeyCatalogue[i].name))) return i;
    }
    return NO_FUNCTION_KEY;
}

// Exactly four hexadecimal digits.
bool ParseCode(Span s, KeyCode& code) {
    // On false, code may already be changed: "12G4" leaves 0x12 in it. Callers may use it after
    // true alone.
    if (s.length != 4) return false;
    code = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        const char c = Lower(s.text[i]);
        uint16_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint16_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint16_t>(c - 'a' + 10);
        else return false;
        // "1E61" builds up as 0x1, 0x1E, 0x1E6, 0x1E61.
        code = static_cast<KeyCode>(code << 4 | digit);
    }
    return true;
}

bool ParseValue(Span s, KeyCode& code) {
    // Names go first; what matches none of them is then tried as a code.
    for (uint16_t i = 0; i < SUBSTITUTE_KEY_COUNT; ++i) {
        if (Names(s, TrimmedName(SubstituteKeys[i].name))) {
            code = SubstituteKeys[i].code;
            return true;
        }
    }
    return ParseCode(s, code);
}

class Parser {
public:
    Parser(KeyText& result, KeyTextErrors& errors) : result_(result), errors_(errors) {}

    // One line; false once no more faults can be kept.
    bool Line(uint32_t number, Span line) {
        lineNumber_ = number;
        for (uint32_t i = 0; i < line.length; ++i) {
            if (IsControl(line.text[i]) && line.text[i] != '\t') {
                return Fail(line.column + i,
                            TextLine().Put("control character ").Hex2(static_cast<uint8_t>(line.text[i])).Put("h"));
            }
        }
        line = Trim(line);
        if (line.length == 0 || line.text[0] == COMMENT || line.text[0] == ';') return true;
        uint32_t equals = 0;
        while (equals < line.length && line.text[equals] != '=') ++equals;
        uint32_t comment = 0;
        while (comment < line.length && line.text[comment] != COMMENT) ++comment;
        // The description takes the rest of its line, '#' and all.
        const bool description = equals < comment && IsDescriptionWord(Trim(Span{line.text, equals, line.column}));
        if (!description && comment < line.length) {
            line = Trim(Span{line.text, comment, line.column});
            if (equals > comment) equals = line.length;
        }
        if (equals == line.length) return Fail(line.column, TextLine().Put("expected KEY = KEY or description = text"));
        const Span left = Trim(Span{line.text, equals, line.column});
        const Span right = Trim(Span{line.text + equals + 1, line.length - equals - 1, line.column + equals + 1});
        if (left.length == 0) return Fail(line.column, TextLine().Put("a function key name is missing before '='"));
        if (description) return Description(right, left.column);
        return Assignment(left, right, line.column + equals + 1);
    }

private:
    bool Description(Span text, uint32_t wordColumn) {
        if (descriptionLine_) {
            return Fail(wordColumn,
                        TextLine().Put("the description is already set on line ").Decimal(descriptionLine_));
        }
        if (text.length >= 2 && text.text[0] == QUOTE && text.text[text.length - 1] == QUOTE) {
            text = Span{text.text + 1, text.length - 2, text.column + 1};
        }
        // UTF-8 in the text, one code page 437 byte per character in the file.
        FileDescriptionText converted;
        uint32_t characters = 0, tooLongAt = 0;
        for (uint32_t i = 0, used = 0; i < text.length; i += used) {
            if (IsControl(text.text[i])) return Fail(text.column + i, TextLine().Put("a tab in the description"));
            const uint32_t codePoint = DecodeUtf8(text.text + i, text.length - i, used);
            if (used == 0) {
                return Fail(text.column + i, TextLine()
                                                 .Put("byte ")
                                                 .Hex2(static_cast<uint8_t>(text.text[i]))
                                                 .Put("h is not UTF-8; the text must be UTF-8"));
            }
            const uint8_t c = Cp437Of(codePoint);
            if (c == NO_CP437) {
                TextLine what;
                what.Put('\'').Put(text.text + i, static_cast<uint16_t>(used)).Put("' (U+");
                if (codePoint > 0xFFFF) what.Hex2(static_cast<uint8_t>(codePoint >> 16));
                return Fail(text.column + i,
                            what.Hex4(static_cast<uint16_t>(codePoint)).Put(") is not in code page 437"));
            }
            if (characters == DESCRIPTION_CHARS) tooLongAt = text.column + i;
            if (characters < DESCRIPTION_CHARS) converted[characters] = static_cast<char>(c);
            ++characters;
        }
        if (characters > DESCRIPTION_CHARS) {
            return Fail(tooLongAt,
                        TextLine().Put("the description has ").Decimal(characters).Put(" characters; 48 fit"));
        }
        for (uint32_t i = 0; i < characters; ++i) result_.description[i] = converted[i];
        result_.description[characters] = 0;
        descriptionLine_ = lineNumber_;
        return true;
    }

    bool Assignment(Span key, Span value, uint32_t afterEquals) {
        const uint16_t entry = FindFunctionKey(key);
        if (entry == NO_FUNCTION_KEY) {
            TextLine what;
            Quoted(what, key).Put("' is not a function key");
            if (!PutSuggestions(what, SuggestFunctionKeys(key.text, key.length)))
                what.Put(" (F1 to F12, alone or with Shift, Ctrl or Alt)");
            return Fail(key.column, what);
        }
        if (value.length == 0) return Fail(afterEquals, TextLine().Put("a key name is missing after '='"));
        KeyCode code;
        if (!ParseValue(value, code)) {
            TextLine what;
            Quoted(what, value).Put("' is not a key name");
            if (!PutSuggestions(what, SuggestSubstituteKeys(value.text, value.length)))
                what.Put(" nor a 4-digit code (kbdfile keys lists the names)");
            return Fail(value.column, what);
        }
        // The words of the check, which flags such a code in a key file.
        if (FindSubstitute(code) == SUBSTITUTE_KEY_COUNT) {
            return Fail(value.column,
                        TextLine().Hex4(code).Put(
                            ": no key of the substitute list (kbdfile keys lists them with their codes)"));
        }
        if (setOnLine_[entry]) {
            return Fail(key.column, TextLine()
                                        .Put(TrimmedName(FunctionKeyCatalogue[entry].name))
                                        .Put(" is already set on line ")
                                        .Decimal(setOnLine_[entry]));
        }
        setOnLine_[entry] = lineNumber_;
        result_.keys[entry].value = code;
        return true;
    }

    // Limits the quoted part of a message: of a 100-character name the first 40 are shown.
    static uint16_t Short(uint32_t length) { return static_cast<uint16_t>(length < 40 ? length : 40); }

    static TextLine& Quoted(TextLine& line, Span name) { return line.Put('\'').Put(name.text, Short(name.length)); }

    // "; did you mean 'A' or 'B'?", when there is a name to suggest.
    static bool PutSuggestions(TextLine& line, const Suggestions& close) {
        // Each name after the first closes the quote of the one before it, and the line below
        // closes the last: "; did you mean 'F1" + "' or 'F2" + "'?".
        for (uint16_t i = 0; i < close.count; ++i) line.Put(i == 0 ? "; did you mean '" : "' or '").Put(close.names[i]);
        if (close.count) line.Put("'?");
        return close.count != 0;
    }

    // Keeps the fault; false when it was the last one there is room for.
    bool Fail(uint32_t column, TextLine& what) {
        KeyTextError& error = errors_.at[errors_.count++];
        error.line = lineNumber_;
        error.column = column;
        const char* text = what.Text();
        uint16_t i = 0;
        for (; text[i] && i < TextLine::CAPACITY; ++i) error.what[i] = text[i];
        error.what[i] = 0;
        return errors_.count < MAX_KEY_TEXT_ERRORS;
    }

    KeyText& result_;
    KeyTextErrors& errors_;
    uint32_t lineNumber_ = 0;
    uint32_t descriptionLine_ = 0;
    uint32_t setOnLine_[FUNCTION_KEY_COUNT] = {};
};

}  // namespace

bool ParseKeyText(const char* text, size_t length, KeyText& result, KeyTextErrors& errors) {
    result.description[0] = 0;
    InitFunctionKeyList(result.keys);
    errors.count = 0;
    errors.more = false;
    Parser parser(result, errors);
    size_t at = 0;
    // A byte-order mark is no part of the first line.
    if (length >= 3 && static_cast<uint8_t>(text[0]) == 0xEF && static_cast<uint8_t>(text[1]) == 0xBB &&
        static_cast<uint8_t>(text[2]) == 0xBF)
        at = 3;
    uint32_t number = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        size_t lineLength = end - at;
        if (lineLength && text[at + lineLength - 1] == '\r') --lineLength;  // CR LF
        if (!parser.Line(++number, Span{text + at, static_cast<uint32_t>(lineLength), 1})) {
            errors.more = end + 1 < length;
            break;
        }
        at = end + 1;
    }
    return errors.count == 0;
}

bool ParseKeyText(const char* text, size_t length, KeyText& result, KeyTextError& first) {
    KeyTextErrors errors;
    if (ParseKeyText(text, length, result, errors)) return true;
    first = errors.at[0];
    return false;
}

uint16_t Cp437ToUtf8(uint8_t c, char (&utf8)[3]) {
    const uint16_t codePoint = c == CP437_HOUSE ? HOUSE : c < 0x80 ? c : CP437_HIGH[c - 0x80];
    if (codePoint < 0x80) {
        utf8[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | codePoint >> 6);
        utf8[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    utf8[0] = static_cast<char>(0xE0 | codePoint >> 12);
    utf8[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    utf8[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
}

void FormatKeyText(const uint8_t* bytes, size_t length, const TextOutput& out) {
    KeyText file;
    for (auto& c : file.description) c = 0;
    InitFunctionKeyList(file.keys);
    ReadKeyFileIntoEditor(bytes, length, file.description, file.keys);

    RemapTable table;
    const uint16_t covered = ReadRemapTable(bytes, length, table);  // the rest keep their own codes
    if (length != KEY_FILE_BYTES) {
        // The size first, in the words of VORTREL /C, as a comment.
        const TextOutput comment{[](const char* line, void* to) {
                                     TextLine().Put("# ").Put(line).SendTo(*static_cast<const TextOutput*>(to));
                                 },
                                 const_cast<TextOutput*>(&out)};
        const uint32_t size = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
        ReportKeyFileSize(size, covered, comment);
    }
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        const KeyCode value = table.slots[slot];
        if (IsFunctionKeySlot(slot) || value == SlotIdentityCode(slot)) continue;
        TextLine line;
        PutSlotName(line.Put("# "), slot).Put(" holds ").Hex4(value).Put("; a file made from this text holds ");
        line.Hex4(SlotIdentityCode(slot)).Put(" there.").SendTo(out);
    }

    // The description as the editor reads it: up to its NUL, at most 48 bytes.
    uint16_t textLength = 0;
    bool control = false;
    while (textLength < DESCRIPTION_CHARS && file.description[textLength]) {
        if (IsControl(file.description[textLength])) {
            file.description[textLength] = '?';
            control = true;
        }
        ++textLength;
    }
    uint8_t field[DESCRIPTION_CHARS];
    FormatDescription(file.description, field);
    bool editorForm = length >= DESCRIPTION_CHARS && !control;
    for (uint16_t i = 0; editorForm && i < DESCRIPTION_CHARS; ++i) editorForm = field[i] == bytes[i];
    if (control) SendLine(out, "# The description holds control characters, shown as '?'.");
    else if (!editorForm) SendLine(out, "# The description field is not in the editor's form (text, NUL, blanks).");

    // In UTF-8, up to three bytes a character: longer than a TextLine holds.
    char line[sizeof DESCRIPTION_WORD + 3 + 2 + 3 * DESCRIPTION_CHARS + 1];
    uint16_t at = 0;
    for (const char* word = DESCRIPTION_WORD; *word;) line[at++] = *word++;
    for (const char* equals = " = "; *equals;) line[at++] = *equals++;
    const char* text = file.description;
    const bool quote = textLength > 0 && (IsBlank(text[0]) || (text[0] == QUOTE && text[textLength - 1] == QUOTE));
    if (quote) line[at++] = QUOTE;
    for (uint16_t i = 0; i < textLength; ++i) {
        char utf8[3];
        const uint16_t bytes = Cp437ToUtf8(static_cast<uint8_t>(text[i]), utf8);
        for (uint16_t b = 0; b < bytes; ++b) line[at++] = utf8[b];
    }
    if (quote) line[at++] = QUOTE;
    line[at] = 0;
    out.sink(line, out.context);

    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        if (file.keys[i].value == FunctionKeyIdentity(i)) continue;
        TextLine key;
        PutSlotName(key, SlotOfFunctionKey(i)).Put(" = ");
        PutValueName(key, file.keys[i].value).SendTo(out);
    }
}
