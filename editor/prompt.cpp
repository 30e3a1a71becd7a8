// The prompt widget: a box on a cleared screen, the line input field in it,
// and up to two lines of notes under it.
#include "console/lineinput.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/screen_template.h"
#include "console/strings.h"
#include "console/timing.h"
#include "editor/editor.h"
#include "editor/prompt.h"
#include "editor/screens.h"

namespace {

// Drops the blanks in front of and behind a typed name: DOS would take them
// as part of the name.
void DropSurroundingBlanks(char* text) {
    uint16_t first = 0;
    while (text[first] == ' ') ++first;
    uint16_t length = 0;
    while ((text[length] = text[first + length]) != '\0') ++length;
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

// The field's keys. Ctrl-Break (the key 0000h) neither types nor ends the
// input: a key without an action, answered with the error beep as in the
// lists, so that it cannot end a prompt as the other ending keys do.
uint16_t ReadFieldKey(uint16_t* index) {
    for (;;) {
        const uint16_t key = ReadKey(index);
        if (key != KEY_CTRL_BREAK) return key;
        ErrorBeep();
    }
}

}  // namespace

uint16_t RunNamePrompt(ScreenTemplate box, const PromptNote* note, bool beep) {
    const uint16_t key = RunPrompt(box, FileName, FILE_NAME_FIELD_CHARS, note, beep);
    DropSurroundingBlanks(FileName);
    return key;
}

void ShowPromptNote(const PromptNote& note) {
    const uint16_t kept = attribute;
    attribute = PROMPT_NOTE_ATTRIBUTE;
    const char* lines[] = {note.first, note.second};
    for (uint16_t i = 0; i < 2; ++i) {
        column = 0;
        row = static_cast<uint16_t>(PROMPT_NOTE_ROW + i);
        RepeatChar(' ', columns);
        column = PROMPT_FIELD_COLUMN;
        if (lines[i]) WriteString(lines[i]);
    }
    attribute = kept;
}

bool AnsweredWithEnter(const PromptNote& note) {
    ShowPromptNote(note);
    const uint16_t key = ReadKey();
    return key == KEY_ENTER || key == KEY_KEYPAD_ENTER;
}

namespace {

// The cleared screen, the note if any, the box; the position at the field.
void DrawPromptBox(ScreenTemplate box, const PromptNote* note) {
    attribute = 0x70;
    ClearScreen();
    if (note) ShowPromptNote(*note);
    column = PROMPT_BOX_COLUMN;
    row = PROMPT_BOX_ROW;
    RenderTemplate(box, EditorPalette, nullptr);
    column = PROMPT_FIELD_COLUMN;
    row = PROMPT_FIELD_ROW;
}

}  // namespace

void ShowNameBox(ScreenTemplate box) {
    DrawPromptBox(box, nullptr);
    WriteString(FileName);
}

uint16_t RunPrompt(ScreenTemplate box, char* buffer, uint16_t width, const PromptNote* note, bool beep) {
    DrawPromptBox(box, note);
    PlaceCursor();
    if (beep) {
        // The user sees what the beep is about: the name as it stands.
        WriteString(buffer);
        column = PROMPT_FIELD_COLUMN;
        ErrorBeep();
    }
    uint16_t cursor = 0;
    return EditLine(buffer, width, &cursor, ReadFieldKey);
}
