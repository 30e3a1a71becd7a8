// Formatted output straight into text video memory, with teletype rules for
// control characters, line wrap and scrolling.
#pragma once

#include <stdarg.h>
#include <stdint.h>

// printf-style: writes at column/row in attribute through PutTeletype, puts
// the hardware cursor behind the output and returns the characters written
// (literal and converted together; the count holds at 32,767), or -1 at a
// conversion letter it does not know, where output stops.
//
// Conversions d i u x X o c s % n; flags - + blank # 0; width and precision as
// digits or *; size letters h (no effect) and l. Arguments: an int is taken as
// 16 bits (its low word), a long (l) as 32 bits; %n stores into an int16_t
// (int32_t with l). A null string prints nothing.
int16_t PrintFormatted(const char* format, ...);

// Writes one character: CR, LF, BS, TAB and BEL act, every other byte is
// stored as a glyph; wraps at the end of a row and scrolls at the bottom.
void PutTeletype(char ch);

// The formatter behind PrintFormatted, with its output going to `sink`.
using CharSink = void (*)(char ch, void* context);
int16_t FormatToSink(CharSink sink, void* context, const char* format, va_list args);
