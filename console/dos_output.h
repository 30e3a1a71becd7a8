// Minimal standard-output writing for the small DOS utilities: text goes through
// DOS (function 40h, handle 1) so that redirection captures it.
#pragma once

#include <stdint.h>

void WriteText(const char* text);
void WriteHex4(uint16_t value);
void WriteDecimal(uint16_t value);

// One line and CR LF: a TextSink (keymodel/text_line.h) for standard output.
void WriteTextLine(const char* line, void* context);
