// Minimal standard-output writing for the small DOS utilities: text goes through
// DOS (function 40h, handle 1) so that redirection captures it.
#pragma once

#include <stdint.h>

// The handle the writers below write to: 1, standard output, unless a
// program that writes a file of its own sets another.
extern uint16_t outputHandle;

void WriteText(const char* text);
void WriteHex4(uint16_t value);
void WriteDecimal(uint16_t value);

// One line and CR LF: a TextSink (keymodel/text_line.h) for standard output.
void WriteTextLine(const char* line, void* context);
