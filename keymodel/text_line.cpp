/*
 * Builds report lines in a fixed buffer and hands them to a callback. All text and number output
 * goes through the one-character Put, the single place where the capacity is enforced. SendFitted
 * is itself a sink: it wraps a long line and sends the pieces on to the output given as its
 * context.
 */
#include "keymodel/text_line.h"

namespace {
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
}

TextLine& TextLine::Put(char c) {
    // Characters past 120 are dropped; the buffer's extra byte is left for the NUL that Text
    // writes.
    if (length_ < CAPACITY) text_[length_++] = c;
    return *this;
}

TextLine& TextLine::Put(const char* text) {
    while (*text) Put(*text++);
    return *this;
}

TextLine& TextLine::Put(const char* text, uint16_t length) {
    for (uint16_t i = 0; i < length; ++i) Put(text[i]);
    return *this;
}

TextLine& TextLine::Hex4(uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4) Put(HEX_DIGITS[(value >> shift) & 0xF]);
    return *this;
}

TextLine& TextLine::Hex2(uint8_t value) {
    Put(HEX_DIGITS[value >> 4]);
    return Put(HEX_DIGITS[value & 0xF]);
}

TextLine& TextLine::Decimal(uint32_t value) {
    // Ten digits hold the largest value, 4294967295. They come out lowest first and are put in
    // reverse; the do loop makes 0 print as "0".
    char digits[10];
    uint16_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) Put(digits[--n]);
    return *this;
}

const char* TextLine::Text() {
    text_[length_] = 0;
    return text_;
}

void TextLine::SendTo(const TextOutput& out) {
    out.sink(Text(), out.context);
    length_ = 0;
}

void SendLine(const TextOutput& out, const char* text) { out.sink(text, out.context); }

void SendFitted(const char* line, void* next) {
    const TextOutput& out = *static_cast<const TextOutput*>(next);
    constexpr uint16_t INDENT = 2;
    uint16_t indent = 0;
    for (;;) {
        uint16_t length = 0;
        while (line[length]) ++length;
        const uint16_t room = static_cast<uint16_t>(SCREEN_LINE_CHARS - indent);
        TextLine piece;
        for (uint16_t i = 0; i < indent; ++i) piece.Put(' ');
        if (length <= room) {
            piece.Put(line, length).SendTo(out);
            return;
        }
        // Starts at room, not room - 1, since a blank right after the last fitting character is
        // also a valid break.
        uint16_t cut = room;
        while (cut > 0 && line[cut] != ' ') --cut;
        if (cut == 0) cut = room;  // one word wider than the screen: cut it
        uint16_t end = cut;
        while (end > 0 && line[end - 1] == ' ') --end;
        piece.Put(line, end).SendTo(out);
        line += cut;
        while (*line == ' ') ++line;
        if (!*line) return;
        indent = INDENT;
    }
}
