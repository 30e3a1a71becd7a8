// NUL-terminated byte strings.
#pragma once

#include <stdint.h>

// Bytes before the NUL.
uint16_t StringLength(const char* text);
// Copies source with its NUL to destination; returns destination.
char* StringCopy(char* destination, const char* source);
// 1-based position of the first ch before the NUL, 0 when there is none: the
// byte after the hit is at index FindChar(ch, text).
uint16_t FindChar(char ch, const char* text);
