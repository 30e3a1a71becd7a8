// The prompt widget of the editor's name and description screens.
#pragma once

#include <stdint.h>

#include "console/screen_template.h"

// Up to two lines of plain text under a prompt box, in the prompt's colours:
// why a save failed, or the question before a file is replaced.
struct PromptNote {
    const char* first;
    const char* second;
};
// Draws the note's lines (rows PROMPT_NOTE_ROW and the one below), blanking
// what those rows held; the attribute is kept.
void ShowPromptNote(const PromptNote& note);

// Shows the note and reads one key: true for Enter (either Enter key).
bool AnsweredWithEnter(const PromptNote& note);

// Clears the screen and draws a name box (input or output) with FileName in
// its field, for a question asked under it.
void ShowNameBox(ScreenTemplate box);

// Clears the screen, draws a prompt box (the input name, output name or
// description box) and runs the line input field in it on buffer, width
// characters, cursor at the first place. Returns the key that ended the input.
// With a note, its lines stand below the box; with beep, the field's text is
// drawn and the error beep sounds before the input starts.
uint16_t RunPrompt(ScreenTemplate box, char* buffer, uint16_t width, const PromptNote* note = nullptr,
                   bool beep = false);
// RunPrompt on FileName (input or output name box); blanks around the typed
// name are dropped before it is used or shown again.
uint16_t RunNamePrompt(ScreenTemplate box, const PromptNote* note = nullptr, bool beep = false);
