// The text form of key files: the parser behind `kbdfile make` and the
// formatter behind `kbdfile show`. Portable and allocation-free, like the rest
// of the key model.
#include "keymodel/key_text.h"

#include "keymodel/key_report.h"
#include "keymodel/name_suggestion.h"

namespace {

constexpr char QUOTE = '"';
constexpr char DESCRIPTION_WORD[] = "description";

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

// Takes the lines of one text in order and writes into the caller's result and error, which must
// outlive it. The result has to hold the start state beforehand, because the parser changes just
// what a line names. Its fields remember which line set what, so that a second setting can be
// refused.
class Parser {
public:
    Parser(KeyText& result, KeyTextError& error) : result_(result), error_(error) {}

    // Numbers must start at 1, since 0 in descriptionLine_ and setOnLine_ stands for "not set
    // yet".
    bool Line(uint32_t number, Span line) {
        lineNumber_ = number;
        for (uint32_t i = 0; i < line.length; ++i) {
            // Runs before trimming and before the comment test, so control characters are refused
            // in comments too.
            if (IsControl(line.text[i]) && line.text[i] != '\t') {
                return Fail(line.column + i,
                            TextLine().Put("control character ").Hex2(static_cast<uint8_t>(line.text[i])).Put("h"));
            }
        }
        line = Trim(line);
        if (line.length == 0 || line.text[0] == '#' || line.text[0] == ';') return true;
        // The first '=' divides the line; later ones belong to the right side, so "description = a
        // = b" sets "a = b".
        uint32_t equals = 0;
        while (equals < line.length && line.text[equals] != '=') ++equals;
        if (equals == line.length) return Fail(line.column, TextLine().Put("expected KEY = KEY or description = text"));
        const Span left = Trim(Span{line.text, equals, line.column});
        // In "F1 = F2" the '=' has index 3, so the right side starts at column 1 + 3 + 1 = 5, and
        // trimming moves it to 6, where F2 stands.
        const Span right = Trim(Span{line.text + equals + 1, line.length - equals - 1, line.column + equals + 1});
        if (left.length == 0) return Fail(line.column, TextLine().Put("a function key name is missing before '='"));
        if (IsDescriptionWord(left)) return Description(right, left.column);
        return Assignment(left, right, line.column + equals + 1);
    }

private:
    bool Description(Span text, uint32_t wordColumn) {
        if (descriptionLine_) {
            return Fail(wordColumn,
                        TextLine().Put("the description is already set on line ").Decimal(descriptionLine_));
        }
        // The blanks outside the quotes are already trimmed, so those inside survive. The length
        // test keeps a lone quote character from counting as both ends.
        if (text.length >= 2 && text.text[0] == QUOTE && text.text[text.length - 1] == QUOTE) {
            text = Span{text.text + 1, text.length - 2, text.column + 1};
        }
        for (uint32_t i = 0; i < text.length; ++i) {
            // Line has refused the other control characters, so what is found here can only be a
            // tab.
            if (IsControl(text.text[i])) return Fail(text.column + i, TextLine().Put("a tab in the description"));
        }
        // Checked after the quotes are removed, so they do not count towards the 48, and before
        // the copy, so the text and its NUL stay within the description. The column is that of the
        // first character too many.
        if (text.length > DESCRIPTION_CHARS) {
            return Fail(text.column + DESCRIPTION_CHARS,
                        TextLine().Put("the description has ").Decimal(text.length).Put(" characters; 48 fit"));
        }
        for (uint32_t i = 0; i < text.length; ++i) result_.description[i] = text.text[i];
        result_.description[text.length] = 0;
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
        // A second line for the same key is refused even when it names the same value.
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

    // Copies the message, because the callers' TextLine ends with their return. The result is
    // false in every case, so a caller can return the call itself.
    bool Fail(uint32_t column, TextLine& what) {
        error_.line = lineNumber_;
        error_.column = column;
        const char* text = what.Text();
        uint16_t i = 0;
        // Stopping at CAPACITY leaves the last place of error_.what for the NUL.
        for (; text[i] && i < TextLine::CAPACITY; ++i) error_.what[i] = text[i];
        error_.what[i] = 0;
        return false;
    }

    KeyText& result_;
    KeyTextError& error_;
    uint32_t lineNumber_ = 0;
    uint32_t descriptionLine_ = 0;
    uint32_t setOnLine_[FUNCTION_KEY_COUNT] = {};
};

}  // namespace

// On false, result keeps what the lines before the fault have set, so it must not be used as a
// finished key text.
bool ParseKeyText(const char* text, size_t length, KeyText& result, KeyTextError& error) {
    result.description[0] = 0;
    InitFunctionKeyList(result.keys);
    Parser parser(result, error);
    size_t at = 0;
    uint32_t number = 0;
    while (at < length) {
        size_t end = at;
        while (end < length && text[end] != '\n') ++end;
        size_t lineLength = end - at;
        // Removes one CR; a further one reaches Line and is refused as a control character.
        if (lineLength && text[at + lineLength - 1] == '\r') --lineLength;  // CR LF
        if (!parser.Line(++number, Span{text + at, static_cast<uint32_t>(lineLength), 1})) return false;
        // A last line without a newline puts at one past length, which ends the loop as well. A
        // text that ends in a newline yields no extra empty line.
        at = end + 1;
    }
    return true;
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
                                     // A lambda without captures can serve as a plain function;
                                     // the real output reaches it through the pointer, whose const
                                     // is restored here.
                                     TextLine().Put("# ").Put(line).SendTo(*static_cast<const TextOutput*>(to));
                                 },
                                 const_cast<TextOutput*>(&out)};
        // Where size_t has 64 bits, a plain cast would turn 0x100000000 into 0; such lengths are
        // reported as the largest 32-bit value.
        const uint32_t size = length > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(length);
        ReportKeyFileSize(size, covered, comment);
    }
    for (uint16_t slot = 0; slot < REMAP_SLOTS; ++slot) {
        const KeyCode value = table.slots[slot];
        // Function-key slots are left out because they become KEY = KEY lines at the end.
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
            // The parser refuses control characters, so leaving them in would give a text that
            // cannot be read back.
            file.description[textLength] = '?';
            control = true;
        }
        ++textLength;
    }
    uint8_t field[DESCRIPTION_CHARS];
    FormatDescription(file.description, field);
    // The length is tested first, so the comparison below reads bytes only when all 48 are there.
    bool editorForm = length >= DESCRIPTION_CHARS && !control;
    for (uint16_t i = 0; editorForm && i < DESCRIPTION_CHARS; ++i) editorForm = field[i] == bytes[i];
    if (control) SendLine(out, "# The description holds control characters, shown as '?'.");
    else if (!editorForm) SendLine(out, "# The description field is not in the editor's form (text, NUL, blanks).");

    TextLine line;
    line.Put(DESCRIPTION_WORD).Put(" = ");
    const char* text = file.description;
    // Parsing trims leading blanks and strips one pair of quotes, so a text with either gets a
    // pair of its own. The description "Keys" with its quotes is written as ""Keys"" and loses
    // just the outer pair.
    const bool quote = textLength > 0 && (IsBlank(text[0]) || (text[0] == QUOTE && text[textLength - 1] == QUOTE));
    if (quote) line.Put(QUOTE);
    line.Put(text, textLength);
    if (quote) line.Put(QUOTE);
    line.SendTo(out);

    for (uint16_t i = 0; i < FUNCTION_KEY_COUNT; ++i) {
        // Unchanged keys need no line, because ParseKeyText starts from the identity codes.
        if (file.keys[i].value == FunctionKeyIdentity(i)) continue;
        TextLine key;
        PutSlotName(key, SlotOfFunctionKey(i)).Put(" = ");
        // A value without a name is written as four hexadecimal digits, the form ParseCode
        // accepts.
        PutValueName(key, file.keys[i].value).SendTo(out);
    }
}
