// One line of report text, built piece by piece in a fixed buffer, and the
// sink that receives finished lines. Portable: the DOS programs hand lines to
// DOS standard output, the host tool to stdio.
#pragma once

#include <stdint.h>

#include "keymodel/catalogue.h"
#include "keymodel/keycode.h"

// Receives one finished line, NUL-ended, without a line end.
using TextSink = void (*)(const char* line, void* context);

struct TextOutput {
    TextSink sink;
    void* context;
};

class TextLine {
public:
    static constexpr uint16_t CAPACITY = 120;  // longer lines are cut

    TextLine& Put(char c);
    TextLine& Put(const char* text);
    TextLine& Put(const char* text, uint16_t length);
    TextLine& Put(KeyName name) { return Put(name.text, name.length); }
    TextLine& Hex4(uint16_t value);
    TextLine& Hex2(uint8_t value);
    TextLine& Decimal(uint32_t value);
    // Hands the line to the output and starts an empty one.
    void SendTo(const TextOutput& out);
    const char* Text();
    uint16_t Length() const { return length_; }

private:
    char text_[CAPACITY + 1] = {};
    uint16_t length_ = 0;
};

// Sends one fixed line.
void SendLine(const TextOutput& out, const char* text);

// The widest line an 80-column screen shows without the cursor moving on to
// the next row by itself, which would leave an empty row after the line end.
constexpr uint16_t SCREEN_LINE_CHARS = 79;

// A sink for lines of any length that hands them on to `next` (a const
// TextOutput*) in lines of at most SCREEN_LINE_CHARS: a longer line is broken
// at its last blank that fits, and the rest follows indented by two blanks.
void SendFitted(const char* line, void* next);
