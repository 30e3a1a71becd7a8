// The pick list: ten entries at a time in a framed window on rows 7 to 16, a
// highlight bar moved with the cursor keys, scrolling by one line at the
// window's edges and paging by nine lines.
#include "console/screen_template.h"
#include "console/keyboard.h"
#include "console/lineinput.h"
#include "console/screen.h"
#include "console/timing.h"
#include "editor/editor.h"
#include "editor/screens.h"

namespace {

constexpr uint16_t LIST_TOP_ROW = 7;
constexpr uint16_t LIST_BOTTOM_ROW = 16;
constexpr uint16_t LIST_WINDOW_ROWS = 10;

constexpr uint16_t FUNCTION_NAME_COLUMN = 11;
constexpr uint16_t FUNCTION_VALUE_COLUMN = 31;
constexpr uint16_t SUBSTITUTE_NAME_COLUMN = 28;
constexpr uint16_t FUNCTION_VALUE_WIDTH = 25;
constexpr uint16_t PAGE_LINES = 9;

uint16_t EntryCount(KeyListMode mode) {
    return mode == KeyListMode::FunctionKeys ? FUNCTION_KEY_COUNT : SUBSTITUTE_KEY_COUNT;
}

uint16_t NameColumn(KeyListMode mode) {
    return mode == KeyListMode::FunctionKeys ? FUNCTION_NAME_COLUMN : SUBSTITUTE_NAME_COLUMN;
}

// Palette entry 0 with foreground and background exchanged.
uint8_t HighlightAttribute() {
    const uint8_t box = EditorPalette[0];
    return static_cast<uint8_t>(box << 4 | box >> 4);
}

// The four cursor-movement keys arrive with character code 0x00 from the
// white keys and 0xE0 from the grey block; both move the bar.
bool IsMoveKey(uint16_t key, uint8_t scan) {
    return KeyScan(key) == scan && (KeyChar(key) == CHAR_EXTENDED || KeyChar(key) == CHAR_GRAY);
}

// Moves the window's contents by one line (lines -1: down, +1: up); the
// freed line is blank in the current attribute.
void ScrollList(KeyListMode mode, int16_t lines) {
    row = LIST_TOP_ROW;
    if (mode == KeyListMode::FunctionKeys) {
        column = FUNCTION_NAME_COLUMN;
        ScrollWindow(FUNCTION_KEY_NAME_CHARS, LIST_WINDOW_ROWS, lines);
        column = FUNCTION_VALUE_COLUMN;
        ScrollWindow(FUNCTION_VALUE_WIDTH, LIST_WINDOW_ROWS, lines);
    } else {
        column = SUBSTITUTE_NAME_COLUMN;
        ScrollWindow(SUBSTITUTE_NAME_CHARS, LIST_WINDOW_ROWS, lines);
    }
}

void ShowCurrentValue(uint16_t index) {
    RenderTemplate(ValueArrow, nullptr, nullptr);
    RenderTemplate(ValueName(EditorKeyList, index), nullptr, nullptr);
}

void DrawKeyRow(uint16_t atRow, uint16_t entry, bool highlighted, KeyListMode mode) {
    const uint8_t plain = attribute;
    column = NameColumn(mode);
    row = atRow;
    if (highlighted) attribute = HighlightAttribute();
    RenderTemplate(mode == KeyListMode::FunctionKeys ? EditorKeyList[entry].name : SubstituteKeys[entry].name, nullptr,
                   nullptr);
    attribute = plain;
}

void DrawKeyList(KeyListMode mode, uint16_t top) {
    const char* blanks = mode == KeyListMode::FunctionKeys ? FunctionWindowBlanks : SubstituteWindowBlanks;
    for (uint16_t r = LIST_TOP_ROW; r <= LIST_BOTTOM_ROW; ++r) {
        column = NameColumn(mode);
        row = r;
        RenderTemplate(blanks, nullptr, nullptr);
    }
    for (uint16_t r = 0; r < LIST_WINDOW_ROWS; ++r) {
        const uint16_t entry = static_cast<uint16_t>(top + r);
        DrawKeyRow(static_cast<uint16_t>(LIST_TOP_ROW + r), entry, false, mode);
        if (mode == KeyListMode::FunctionKeys) ShowCurrentValue(entry);
    }
}

// The function-key list's highlight survives from one call of RunKeyList to
// the next: entry index and screen row.
uint16_t functionKeyIndex = 0;
uint16_t functionKeyRow = LIST_TOP_ROW;

// The list's movement state; index is the highlighted entry of the count
// entries, onRow its row.
struct ListCursor {
    KeyListMode mode;
    uint16_t count;
    uint16_t index;
    uint16_t onRow;

    uint16_t Top() const { return static_cast<uint16_t>(index - (onRow - LIST_TOP_ROW)); }
    void Unhighlight() const { DrawKeyRow(onRow, index, false, mode); }
    // The new row's name highlighted and, for function keys, its value again.
    void Highlight() const {
        DrawKeyRow(onRow, index, true, mode);
        if (mode == KeyListMode::FunctionKeys) ShowCurrentValue(index);
    }
    // The whole window from top, then the bar (the values are fresh already).
    void Redraw(uint16_t top) const {
        DrawKeyList(mode, top);
        DrawKeyRow(onRow, index, true, mode);
    }

    void Up() {
        if (index == 0) return;
        Unhighlight();
        if (onRow > LIST_TOP_ROW) --onRow;
        else ScrollList(mode, -1);
        --index;
        Highlight();
    }
    void Down() {
        if (index + 1 >= count) return;
        Unhighlight();
        if (onRow < LIST_BOTTOM_ROW) ++onRow;
        else ScrollList(mode, 1);
        ++index;
        Highlight();
    }
    void PageUp() {
        if (onRow == LIST_TOP_ROW) {
            index = index > PAGE_LINES ? static_cast<uint16_t>(index - PAGE_LINES) : 0;
            Redraw(index);
            return;
        }
        Unhighlight();
        index = Top();
        onRow = LIST_TOP_ROW;
        Highlight();
    }
    void PageDown() {
        if (onRow == LIST_BOTTOM_ROW) {
            if (index < count - PAGE_LINES) {
                const uint16_t top = index;
                index = static_cast<uint16_t>(index + PAGE_LINES);
                Redraw(top);
            } else {
                index = static_cast<uint16_t>(count - 1);
                Redraw(static_cast<uint16_t>(count - LIST_WINDOW_ROWS));
            }
            return;
        }
        Unhighlight();
        index = static_cast<uint16_t>(index + (LIST_BOTTOM_ROW - onRow));
        onRow = LIST_BOTTOM_ROW;
        Highlight();
    }
    void Home() {
        index = 0;
        onRow = LIST_TOP_ROW;
        Redraw(0);
    }
    void End() {
        index = static_cast<uint16_t>(count - 1);
        onRow = LIST_BOTTOM_ROW;
        Redraw(static_cast<uint16_t>(count - LIST_WINDOW_ROWS));
    }
};

}  // namespace

uint16_t RunKeyList(KeyListMode mode) {
    attribute = 0x70;
    ClearScreen();
    if (mode == KeyListMode::FunctionKeys) {
        column = FUNCTION_SCREEN_COLUMN;
        row = FUNCTION_SCREEN_ROW;
        RenderTemplate(FunctionKeyScreen, EditorPalette, nullptr);
        if (ResidentRemapsOff) {
            column = REMAPS_NOTE_COLUMN;
            row = REMAPS_NOTE_ROW;
            RenderTemplate(RemapsOffNote, EditorPalette, nullptr);
        }
    } else {
        column = SUBSTITUTE_SCREEN_COLUMN;
        row = SUBSTITUTE_SCREEN_ROW;
        RenderTemplate(SubstituteKeyScreen, EditorPalette, nullptr);
    }

    ListCursor list{mode, EntryCount(mode), 0, LIST_TOP_ROW};
    if (mode == KeyListMode::FunctionKeys) {
        list.index = functionKeyIndex;
        list.onRow = functionKeyRow;
    }
    list.Redraw(list.Top());
    HideCursor();

    for (;;) {
        const uint16_t key = ReadKey();
        if (key == KEY_ENTER) {
            if (mode == KeyListMode::SubstituteKeys) return SubstituteKeys[list.index].code;
            functionKeyRow = list.onRow;
            functionKeyIndex = list.index;
            return list.index;
        }
        if (key == KEY_ESC) return LIST_ABORT;
        if (key == KEY_F10) {
            if (mode == KeyListMode::FunctionKeys) return LIST_SAVE;
            ErrorBeep();
        } else if (key == KEY_F1) {
            // F1 means nothing here, and is no mistake either.
        } else if (IsMoveKey(key, SCAN_UP)) {
            list.Up();
        } else if (IsMoveKey(key, SCAN_DOWN)) {
            list.Down();
        } else if (IsMoveKey(key, SCAN_PGUP)) {
            list.PageUp();
        } else if (IsMoveKey(key, SCAN_PGDN)) {
            list.PageDown();
        } else if (key == KEY_HOME) {
            list.Home();
        } else if (key == KEY_END) {
            list.End();
        } else {
            ErrorBeep();
        }
    }
}
