/*
 * Finds the catalogue names nearest to a key name as typed, for example to offer them when the
 * name itself is not accepted. The typed text and each catalogue name are brought to one folded
 * form, so case, blanks and other spellings drop out before anything is compared. Each pair then
 * gets a grade, lower being closer, and one pass over the catalogue keeps the names that share the
 * lowest grade. Too many names at that grade count as no suggestion. The two public functions
 * differ only in the catalogue they search.
 */
#include "keymodel/name_suggestion.h"

namespace {

constexpr uint16_t FOLDED_CHARS = 48;  // longer than every catalogue name
constexpr uint16_t MAX_WORDS = 8;
// Above every real grade (the highest is 3 + 3 edits = 6), so the first close candidate replaces
// it.
constexpr uint16_t NOT_CLOSE = 0xFFFF;

// Other spellings of the catalogue's words. Both sides are folded, so "Gray
// Page Up" and "White PgUp" meet "page up" and "pgup" alike.
struct Spelling {
    const char* other;
    const char* catalogue;
};
constexpr Spelling TWO_WORD_SPELLINGS[] = {{"page up", "pgup"}, {"page down", "pgdn"}};
// The left side must be lower case, as it is compared with folded words. A replacement must not be
// longer than what it replaces: the constructor copies it into text_ without a bounds check.
constexpr Spelling SPELLINGS[] = {
    {"pageup", "pgup"}, {"pagedown", "pgdn"}, {"pgdown", "pgdn"},   {"grey", "gray"},    {"insert", "ins"},
    {"delete", "del"},  {"control", "ctrl"},  {"numpad", "keypad"}, {"return", "enter"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only A to Z change. Other bytes pass as they are, so a two-byte UTF-8 character counts as two in
// lengths and edits.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool Equal(const char* a, uint16_t aLength, const char* b) {
    uint16_t i = 0;
    for (; i < aLength && b[i]; ++i)
        if (a[i] != b[i]) return false;
    // Both must end together, so "page" does not match "pageup".
    return i == aLength && !b[i];
}

// A name in lower case, its words one blank apart, other spellings replaced.
class Folded {
public:
    // Works in two passes: the first splits the text into lower-case words in `plain`, the second
    // copies them to text_ with spellings replaced. A text of more than 8 words or 48 folded
    // characters returns during the first pass, leaving length_ at 0 and Valid() false.
    Folded(const char* text, uint32_t length) {
        char plain[FOLDED_CHARS];
        uint16_t plainLength = 0;
        uint16_t starts[MAX_WORDS], lengths[MAX_WORDS], words = 0;
        for (uint32_t i = 0; i < length;) {
            if (IsBlank(text[i])) {
                ++i;
                continue;
            }
            if (words == MAX_WORDS) {
                valid_ = false;
                return;
            }
            if (plainLength) {
                if (plainLength == FOLDED_CHARS) {  // no room for the blank before this word
                    valid_ = false;
                    return;
                }
                plain[plainLength++] = ' ';
            }
            starts[words] = plainLength;
            for (; i < length && !IsBlank(text[i]); ++i) {
                if (plainLength == FOLDED_CHARS) {
                    valid_ = false;
                    return;
                }
                plain[plainLength++] = Lower(text[i]);
            }
            lengths[words] = static_cast<uint16_t>(plainLength - starts[words]);
            ++words;
        }
        for (uint16_t w = 0; w < words; ++w) {
            const char* word = plain + starts[w];
            uint16_t wordLength = lengths[w];
            const char* replacement = nullptr;
            if (w + 1 < words) {
                // The span of both words with the blank between them. In "shift page up" the words
                // start at 0, 6 and 11, so at w = 1 it is 11 + 2 - 6 = 7, the length of "page up".
                const uint16_t pairLength = static_cast<uint16_t>(starts[w + 1] + lengths[w + 1] - starts[w]);
                for (const Spelling& s : TWO_WORD_SPELLINGS)
                    if (Equal(word, pairLength, s.other)) replacement = s.catalogue;
                // The second word is used up by the pair and must not be copied again.
                if (replacement) ++w;
            }
            for (const Spelling& s : SPELLINGS)
                if (!replacement && Equal(word, wordLength, s.other)) replacement = s.catalogue;
            if (replacement) {
                word = replacement;
                for (wordLength = 0; replacement[wordLength];) ++wordLength;
            }
            // No other spelling is longer than its words, so the name fits.
            if (words_) text_[length_++] = ' ';
            wordStart_[words_] = length_;
            wordLength_[words_++] = wordLength;
            for (uint16_t i = 0; i < wordLength; ++i) text_[length_++] = word[i];
        }
    }

    bool Valid() const { return valid_ && length_ > 0; }
    uint16_t Length() const { return length_; }
    char At(uint16_t i) const { return text_[i]; }
    uint16_t Words() const { return words_; }

    bool SameAs(const Folded& other) const {
        if (length_ != other.length_) return false;
        for (uint16_t i = 0; i < length_; ++i)
            if (text_[i] != other.text_[i]) return false;
        return true;
    }

    // Whole words only, in any position: "f1" is not found in "shift f10", but "f1 shift" has both
    // its words in "shift f1".
    bool HasWord(const Folded& other, uint16_t w) const {
        for (uint16_t mine = 0; mine < words_; ++mine) {
            if (wordLength_[mine] != other.wordLength_[w]) continue;
            uint16_t i = 0;
            while (i < wordLength_[mine] && text_[wordStart_[mine] + i] == other.text_[other.wordStart_[w] + i]) ++i;
            if (i == wordLength_[mine]) return true;
        }
        return false;
    }

    // Whether the two are the same when blanks are left out ("ShiftF1", "F 1").
    bool SameWithoutBlanks(const Folded& other) const {
        uint16_t i = 0, j = 0;
        for (;;) {
            while (i < length_ && text_[i] == ' ') ++i;
            while (j < other.length_ && other.text_[j] == ' ') ++j;
            if (i == length_ || j == other.length_) return i == length_ && j == other.length_;
            if (text_[i++] != other.text_[j++]) return false;
        }
    }

    // Whether the two differ in their digits and nowhere else.
    bool DiffersOnlyInDigits(const Folded& other) const {
        uint16_t i = 0, j = 0;
        for (;;) {
            while (i < length_ && IsDigit(text_[i])) ++i;
            while (j < other.length_ && IsDigit(other.text_[j])) ++j;
            if (i == length_ || j == other.length_) return i == length_ && j == other.length_;
            if (text_[i++] != other.text_[j++]) return false;
        }
    }

private:
    char text_[FOLDED_CHARS] = {};
    uint16_t length_ = 0;
    uint16_t wordStart_[MAX_WORDS] = {}, wordLength_[MAX_WORDS] = {};
    uint16_t words_ = 0;
    bool valid_ = true;
};

uint16_t Smaller(uint16_t a, uint16_t b) { return a < b ? a : b; }

// Edits from one to the other: a character added, dropped, changed, or two
// neighbours swapped, each counting one.
uint16_t Distance(const Folded& a, const Folded& b) {
    // Three rows of the edit table are enough: `previous` is the row above, and `before` the one
    // above that, needed for swaps only. `before` is first read at i = 2, after the copy below has
    // filled it.
    uint16_t before[FOLDED_CHARS + 1], previous[FOLDED_CHARS + 1], row[FOLDED_CHARS + 1];
    for (uint16_t j = 0; j <= b.Length(); ++j) previous[j] = j;
    for (uint16_t i = 1; i <= a.Length(); ++i) {
        row[0] = i;
        for (uint16_t j = 1; j <= b.Length(); ++j) {
            const uint16_t change = a.At(i - 1) == b.At(j - 1) ? 0 : 1;
            row[j] = Smaller(Smaller(previous[j] + 1, row[j - 1] + 1), previous[j - 1] + change);
            if (i > 1 && j > 1 && a.At(i - 1) == b.At(j - 2) && a.At(i - 2) == b.At(j - 1))
                row[j] = Smaller(row[j], before[j - 2] + 1);
        }
        for (uint16_t j = 0; j <= b.Length(); ++j) {
            before[j] = previous[j];
            previous[j] = row[j];
        }
    }
    return previous[b.Length()];
}

// How close a candidate is: 0 the same name, 1 the same but for blanks, 2 it
// holds every word given, 3 + the edits of a typing slip; NOT_CLOSE otherwise.
uint16_t Closeness(const Folded& given, const Folded& candidate) {
    // The tests run from strictest to loosest and the first that holds sets the grade. `given`
    // must have a word, or the word test would hold for every candidate; Suggest sees to that.
    if (given.SameAs(candidate)) return 0;
    if (given.SameWithoutBlanks(candidate)) return 1;
    bool every = true;
    for (uint16_t w = 0; every && w < given.Words(); ++w) every = candidate.HasWord(given, w);
    if (every) return 2;
    // A wrong number is not a typing slip: "f13" is one edit from "f1" and from "f12", and neither
    // is a likelier guess.
    if (given.DiffersOnlyInDigits(candidate)) return NOT_CLOSE;
    // Short names allow fewer slips, as one edit already turns many of them into another key.
    // "shfit f1" has 8 characters and may have 2: the swap makes it grade 4 for "shift f1" and,
    // with the digit, 5 for "shift f2", so the first wins.
    const uint16_t slips = given.Length() <= 4 ? 1 : given.Length() <= 9 ? 2 : 3;
    const uint16_t edits = Distance(given, candidate);
    return edits <= slips ? static_cast<uint16_t>(3 + edits) : NOT_CLOSE;
}

template <typename NameAt>
Suggestions Suggest(const char* text, uint32_t length, uint16_t count, NameAt nameAt) {
    Suggestions result;
    const Folded given(text, length);
    if (!given.Valid()) return result;
    uint16_t best = NOT_CLOSE, atBest = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const KeyName name = nameAt(i);
        const uint16_t closeness = Closeness(given, Folded(name.text, name.length));
        // Ties are kept in catalogue order. Candidates that are not close also tie with the
        // starting value and are stored, but a closer one restarts the list, and without one the
        // count below is 0.
        if (closeness > best) continue;
        if (closeness < best) {
            best = closeness;
            atBest = 0;
        }
        if (atBest < MAX_SUGGESTIONS) result.names[atBest] = name;
        // Counts on past the array's end, so that the test after the loop can tell a full list
        // from an overfull one.
        ++atBest;
    }
    // The count alone says which names are valid; entries may have been written even when it is 0.
    result.count = best != NOT_CLOSE && atBest <= MAX_SUGGESTIONS ? atBest : 0;
    return result;
}

}  // namespace

Suggestions SuggestFunctionKeys(const char* text, uint32_t length) {
    return Suggest(text, length, FUNCTION_KEY_COUNT,
                   [](uint16_t i) { return TrimmedName(FunctionKeyCatalogue[i].name); });
}

Suggestions SuggestSubstituteKeys(const char* text, uint32_t length) {
    return Suggest(text, length, SUBSTITUTE_KEY_COUNT, [](uint16_t i) { return TrimmedName(SubstituteKeys[i].name); });
}
