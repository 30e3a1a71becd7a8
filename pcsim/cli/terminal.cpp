#include "pcsim/cli/terminal.h"

#include <curses.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>

#include "pcsim/cli/cp437.h"
#include "platform/bios_data.h"

namespace pcsim::cli {
namespace {

volatile sig_atomic_t active = 0;
volatile sig_atomic_t quitSignalled = 0;

// How long pcsim may take to act on Ctrl+\ before it is ended at once.
constexpr unsigned kQuitGraceSeconds = 2;

constexpr uint16_t kCtrlZ = 0x2C1A;  // the key as the BIOS stores it

void Restore() {
    if (active) {
        // Cleared before endwin, so that a signal arriving during endwin does not start it a
        // second time.
        active = 0;
        endwin();
    }
}

void OnSignal(int sig) {
    Restore();
    // _exit runs no exit handlers or destructors, hence the direct call of Restore; SIGINT (2)
    // gives status 130.
    _exit(128 + sig);
}

// Ctrl+\: the front end stops at its next look at the terminal; should it
// not come to look (a machine or shell loop that never waits), the alarm
// ends pcsim with the terminal restored.
void OnQuit(int) {
    quitSignalled = 1;
    alarm(kQuitGraceSeconds);
}

void OnQuitTimeout(int) {
    Restore();
    _exit(128 + SIGQUIT);
}

// The terminal keeps its line discipline's signals off (raw mode) but for
// Ctrl+\, which becomes SIGQUIT; Ctrl+C and Ctrl+Z stay keys.
// The terminal is standard input's, or standard output's when the input is
// a file or a pipe.
void QuitKeyAsSignal() {
    const int fd = isatty(0) ? 0 : 1;
    termios t;
    if (tcgetattr(fd, &t) != 0) return;
    t.c_lflag |= ISIG;
    t.c_cc[VINTR] = _POSIX_VDISABLE;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = 0x1C;
    if (tcsetattr(fd, TCSANOW, &t) == 0) def_prog_mode();  // curses keeps this mode as its own
}

// A crash still leaves a usable terminal, then takes its normal course.
void OnCrash(int sig) {
    Restore();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// PC colour numbers (blue = 1, red = 4) to curses colours (red = 1, blue = 4).
constexpr short kCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

Terminal::Terminal() {
    setlocale(LC_ALL, "");
    initscr();
    active = 1;
    std::atexit(Restore);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, OnSignal);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT}) std::signal(sig, OnCrash);
    std::signal(SIGQUIT, OnQuit);
    std::signal(SIGALRM, OnQuitTimeout);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    QuitKeyAsSignal();
    if (has_colors()) {
        start_color();
        wideColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
        int fgs = wideColours_ ? 16 : 8;
        for (int bg = 0; bg < 8; bg++)
            for (int fg = 0; fg < fgs; fg++) {
                short cf = short(kCurses[fg & 7] + (fg >= 8 ? 8 : 0));
                init_pair(short(1 + bg * fgs + fg), cf, kCurses[bg]);
            }
    }
}

Terminal::~Terminal() {
    alarm(0);
    Restore();
}

bool Terminal::QuitRequested() const { return quit_ || quitSignalled; }

// Whether a PC row shows nothing but blanks, vertical lines and shadow
// blocks (a blank line inside a box).
bool EmptyRow(const Machine& m, int row) {
    for (int c = 0; c < m.Columns(); c++) {
        const uint8_t ch = m.CharAt(row, c);
        if (ch != 0x00 && ch != ' ' && ch != 0xB3 && ch != 0xBA && ch != 0xDB && ch != 0xFF) return false;
    }
    return true;
}

// A terminal smaller than the PC screen shows part of it. With the cursor on
// (a prompt, a field), the rows and columns around it, moved only as far as
// the cursor needs (the columns from the left edge whenever the cursor fits
// there). With the cursor off (a full-screen program's menu), the rows from
// the top, empty ones left out from the bottom up as far as needed, so that
// a line of keys further down stays in sight. The last row says which part.
void Terminal::PlaceView(const Machine& m, const Machine::Cursor& cur) {
    const int rows = m.Rows(), cols = m.Columns();
    const int shown = LINES >= rows ? rows : LINES - 1;  // a row for the note
    shownRows_.clear();
    compressed_ = false;
    if (shown < 1) {
        for (int r = 0; r < LINES && r < rows; r++) shownRows_.push_back(r);
    } else if (shown < rows && !cur.visible) {
        std::vector<bool> keep(size_t(rows), true);
        int left = rows;
        for (int r = rows - 1; r >= 0 && left > shown; r--)
            if (EmptyRow(m, r)) keep[size_t(r)] = false, left--;
        for (int r = 0; r < rows && int(shownRows_.size()) < shown; r++)
            if (keep[size_t(r)]) shownRows_.push_back(r);
        compressed_ = left < rows;
    } else {
        if (cur.visible && cur.row < top_) top_ = cur.row;
        else if (cur.visible && cur.row >= top_ + shown) top_ = cur.row - shown + 1;
        if (top_ > rows - shown) top_ = rows - shown;
        if (top_ < 0) top_ = 0;
        for (int r = top_; r < top_ + shown; r++) shownRows_.push_back(r);
    }
    if (COLS >= cols) {
        left_ = 0;
    } else {
        if (cur.visible && (cur.column < left_ || cur.column < COLS)) left_ = cur.column < COLS ? 0 : cur.column;
        else if (cur.visible && cur.column >= left_ + COLS) left_ = cur.column - COLS + 1;
        if (left_ > cols - COLS) left_ = cols - COLS;
        if (left_ < 0) left_ = 0;
    }
}

// The last terminal row when the view is a part: rows and columns shown.
void Terminal::DrawViewNote(const Machine& m) {
    if (LINES >= m.Rows() && COLS >= m.Columns()) return;
    if (shownRows_.empty()) return;
    const int width = COLS < m.Columns() ? COLS : m.Columns();
    // Short enough for a narrow terminal.
    const std::string rows =
        compressed_ ? std::to_string(shownRows_.size()) + " rows (empty ones left out)"
                    : "rows " + std::to_string(shownRows_.front() + 1) + "-" + std::to_string(shownRows_.back() + 1);
    std::string note = "pcsim: " + rows + ", columns " + std::to_string(left_ + 1) + "-" +
                       std::to_string(left_ + width) + " of " + std::to_string(m.Columns()) + "x" +
                       std::to_string(m.Rows());
    attrset(A_REVERSE);
    mvaddnstr(LINES - 1, 0, note.c_str(), COLS);
    clrtoeol();
    attrset(A_NORMAL);
}

void Terminal::Draw(const Machine& m) {
    int rows = m.Rows(), cols = m.Columns();
    std::vector<uint16_t> cells(size_t(rows * cols));
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++)
            cells[size_t(r * cols + c)] = uint16_t(m.AttributeAt(r, c) << 8 | m.CharAt(r, c));
    Machine::Cursor cur = m.GetCursor();
    int cursor = cur.visible ? cur.row * cols + cur.column : -1;
    if (cells == lastCells_ && cursor == lastCursor_ && LINES == lastLines_ && COLS == lastCols_) return;
    const std::vector<int> rowsBefore = shownRows_;
    const int leftBefore = left_;
    PlaceView(m, cur);
    if (shownRows_ != rowsBefore || left_ != leftBefore || LINES != lastLines_ || COLS != lastCols_) {
        lastCells_.clear();  // another part of the screen: all of it again
        erase();
        DrawViewNote(m);
    }
    lastLines_ = LINES;
    lastCols_ = COLS;
    bool mono = m.PeekByte(BDA_SEGMENT, BDA_VIDEO_MODE) == 7;
    int fgs = wideColours_ ? 16 : 8;
    for (int row = 0; row < int(shownRows_.size()); row++) {
        const int r = shownRows_[size_t(row)];
        for (int c = left_; c < cols && c - left_ < COLS; c++) {
            size_t i = size_t(r * cols + c);
            if (!lastCells_.empty() && lastCells_.size() == cells.size() && lastCells_[i] == cells[i]) continue;
            uint8_t ch = uint8_t(cells[i]), attr = uint8_t(cells[i] >> 8);
            attr_t a = A_NORMAL;
            int pair = 0;
            if (mono) {
                if ((attr & 0x77) == 0x70) a |= A_REVERSE;
                else if ((attr & 0x07) == 0x01) a |= A_UNDERLINE;
                if ((attr & 0x77) == 0) ch = ' ';
                if (attr & 0x08) a |= A_BOLD;
            } else if (has_colors()) {
                int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
                if (!wideColours_ && fg >= 8) a |= A_BOLD;
                pair = 1 + bg * fgs + (wideColours_ ? fg : fg & 7);
            }
            if (attr & 0x80) a |= A_BLINK;
            attrset(a | COLOR_PAIR(pair));
            mvaddstr(row, c - left_, Cp437(ch));
        }
    }
    attrset(A_NORMAL);
    int cursorRow = -1;
    for (size_t i = 0; cursor >= 0 && i < shownRows_.size(); i++)
        if (shownRows_[i] == cur.row) cursorRow = int(i);
    if (cursorRow >= 0 && cur.column >= left_ && cur.column - left_ < COLS) {
        curs_set(1);
        move(cursorRow, cur.column - left_);
    } else {
        curs_set(0);
    }
    refresh();
    lastCells_ = std::move(cells);
    lastCursor_ = cursor;
}

std::vector<uint16_t> Terminal::ReadKeys(int timeoutMs) {
    if (inputEnded_) {  // nothing to read: the time passes all the same
        if (timeoutMs > 0) poll(nullptr, 0, timeoutMs);
        return {};
    }
    struct pollfd p {
        0, POLLIN, 0
    };
    int wait = timeoutMs;
    for (;;) {
        int n = poll(&p, 1, wait);
        if (n <= 0) break;
        char buf[64];
        ssize_t got = read(0, buf, sizeof buf);
        if (got <= 0) {
            inputEnded_ = true;
            break;
        }
        // Ctrl+\ stops pcsim; Ctrl+C is the keyboard's Ctrl-Break, not a key.
        std::string keys;
        for (ssize_t i = 0; i < got; i++) {
            if (buf[i] == 0x1C) quit_ = true;
            if (buf[i] == 0x03) breaks_++;
            else keys += buf[i];
        }
        decoder_.Feed(keys);
        wait = decoder_.Pending() ? 30 : 0;  // the rest of an escape sequence follows at once
    }
    decoder_.Flush();
    std::vector<uint16_t> keys = decoder_.Take();
    if (inputEnded_) keys.push_back(kCtrlZ);
    return keys;
}

int Terminal::TakeBreaks() {
    int n = breaks_;
    breaks_ = 0;
    return n;
}

void Terminal::Bell() { beep(); }

}  // namespace pcsim::cli

namespace pcsim::cli {

int Terminal::Rows() const { return LINES; }
int Terminal::Columns() const { return COLS; }

void Terminal::Notice(const std::string& text, int waitMs) {
    attrset(A_NORMAL);
    mvaddstr(0, 0, text.c_str());
    clrtoeol();
    refresh();
    if (waitMs > 0) {
        ReadKeys(waitMs);
    }
}

}  // namespace pcsim::cli
