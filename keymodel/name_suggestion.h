// The accepted key names closest to a name that is none, for the messages of
// the key text: "'Home' is not a key name; did you mean 'White Home' or 'Gray
// Home'?". Portable and allocation-free, like the rest of the key model.
#pragma once

#include <stdint.h>

#include "keymodel/catalogue.h"

constexpr uint16_t MAX_SUGGESTIONS = 2;

struct Suggestions {
    KeyName names[MAX_SUGGESTIONS];
    uint16_t count = 0;  // 0: nothing close enough, or too many alike
};

// Names are compared in any case, a run of blanks as one blank and the usual
// other spellings as the catalogue's (Grey, Page Up, Insert, Delete...). The
// closest are, in this order: the same name spelt otherwise; the names that
// hold every word given ("Home": "White Home", "Gray Home"); the names a typing
// slip away ("Shft F1", "White Hom"), where a different number counts as no
// slip ("F13" is not taken for "F12"). Among equally close names the first
// MAX_SUGGESTIONS in catalogue order are given, and none when there are more.
Suggestions SuggestFunctionKeys(const char* text, uint32_t length);
Suggestions SuggestSubstituteKeys(const char* text, uint32_t length);
