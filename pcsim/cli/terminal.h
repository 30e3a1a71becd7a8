// The terminal side of the command line: draws a machine's text screen with
// ncurses (colours, CP437 glyphs, the hardware cursor) and reads keys. The
// terminal is restored on every way out, signals included. Ctrl+\ reaches
// pcsim as a signal from the terminal, so it stops pcsim whatever the
// machine or the shell is doing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcsim/cli/keymap.h"
#include "pcsim/machine.h"

namespace pcsim::cli {

class Terminal {
public:
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Redraws what changed since the last call. A terminal smaller than the
    // PC screen shows the rows and columns around the cursor (with the
    // cursor off, the rows from the top with empty ones left out), and on
    // its last row which part that is.
    void Draw(const Machine& m);
    // Keys typed within timeoutMs (0: only what is there now). At the end of
    // the input (standard input a file or a pipe) a last Ctrl-Z, DOS's
    // end-of-file mark, then nothing more.
    std::vector<uint16_t> ReadKeys(int timeoutMs);
    // Standard input has ended: no key will come any more.
    bool InputEnded() const { return inputEnded_; }
    // Ctrl+C presses read since the last call: each is a Ctrl-Break.
    int TakeBreaks();
    void Bell();
    // The terminal's size in character cells.
    int Rows() const;
    int Columns() const;
    // Shows one line at the top of the terminal for up to waitMs (a key ends
    // the wait and is dropped), before anything of the machine is drawn.
    void Notice(const std::string& text, int waitMs);
    // Ctrl+\ asks pcsim itself to stop.
    bool QuitRequested() const;

private:
    void PlaceView(const Machine& m, const Machine::Cursor& cursor);
    void DrawViewNote(const Machine& m);

    KeyDecoder decoder_;
    std::vector<uint16_t> lastCells_;
    int lastCursor_ = -1;
    int lastLines_ = 0, lastCols_ = 0;
    std::vector<int> shownRows_;  // the PC row on each terminal row
    bool compressed_ = false;     // empty rows left out
    int top_ = 0;                 // the first PC row shown around the cursor
    int left_ = 0;                // the first PC column shown
    bool quit_ = false;
    bool inputEnded_ = false;
    int breaks_ = 0;
    bool wideColours_ = false;
};

}  // namespace pcsim::cli
