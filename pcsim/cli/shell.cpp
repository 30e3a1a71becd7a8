#include "pcsim/cli/shell.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "keymodel/keycode.h"
#include "platform/bios_functions.h"
#include "platform/cpu_flags.h"
#include "platform/interrupt_vectors.h"
#include "platform/dos_attributes.h"
#include "platform/dos_functions.h"

namespace pcsim::cli {
namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string TrimLeft(const std::string& s) {
    size_t at = s.find_first_not_of(" \t");
    return at == std::string::npos ? std::string() : s.substr(at);
}

std::string TrimRight(const std::string& s) {
    size_t at = s.find_last_not_of(" \t");
    return at == std::string::npos ? std::string() : s.substr(0, at + 1);
}

bool IsSeparator(char c, bool argumentSeparators) {
    return c == ' ' || c == '\t' || (argumentSeparators && (c == ',' || c == ';' || c == '='));
}

constexpr uint16_t kStdin = 0, kStdout = 1;
// Batch files CALLed within each other, at most; each holds its lines.
constexpr size_t kMaxBatchDepth = 32;

}  // namespace

std::vector<std::string> ShellWords(const std::string& text, bool argumentSeparators) {
    std::vector<std::string> words;
    std::string cur;
    for (char c : text) {
        if (IsSeparator(c, argumentSeparators)) {
            // A run of separators gives no empty word: with argumentSeparators, "A,,B" is A and B.
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

Shell::Shell(Machine& m, ShellHost& host) : m_(m), host_(host), dos_(m) {}

// Goes through handle 1, so inside a redirection the text lands in the file or pipe. Lines end in
// a bare \n here; the \r is added on the way out.
void Shell::Write(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    dos_.Write(kStdout, bytes);
}

// Uses handle 2, which Redirect() leaves alone, so an error text stays out of a redirected file or
// pipe.
void Shell::Message(const std::string& text) {
    std::string bytes;
    for (char c : text + "\n") {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    dos_.Write(2, bytes);
}

uint16_t Shell::ReadKey() {
    if (!host_.WaitForKey(m_)) {
        inputOver_ = true;
        return KEY_CTRL_BREAK;
    }
    return m_.Interrupt(KEYBOARD_INTERRUPT, Regs{BIOS_KEY_READ << 8}).ax;
}

void Shell::Interact() {
    while (!Ending()) {
        if (echo_) Write("\n" + PromptText());
        std::optional<std::string> line = ReadLine();
        if (!line) return;
        Write("\n");
        if (!Execute(*line)) return;
        m_.TakeOutput();  // the screen shows it; nothing else reads it here
    }
}

namespace {

// Keys of the prompt's line editing, by scan code (the keypad's and the grey
// block's alike).
constexpr uint8_t kScanF1 = SCAN_F1, kScanF3 = SCAN_F1 + 2, kScanHome = KeyScan(KEY_HOME), kScanUp = SCAN_UP,
                  kScanLeft = KeyScan(KEY_LEFT), kScanRight = KeyScan(KEY_RIGHT), kScanEnd = KeyScan(KEY_END),
                  kScanDown = SCAN_DOWN, kScanIns = KeyScan(KEY_INS), kScanDel = KeyScan(KEY_DEL);
constexpr size_t kLineMax = 126;  // a command tail's room
constexpr size_t kHistoryLines = 20;
constexpr int kTabWidth = 8;

}  // namespace

// The screen position as one number, row by row.
int Shell::CursorAt() {
    Regs r = m_.Interrupt(VIDEO_INTERRUPT, Regs{BIOS_VIDEO_READ_CURSOR << 8});
    return (r.dx >> 8) * m_.Columns() + (r.dx & 0xFF);
}

void Shell::PlaceCursor(int at) {
    if (at < 0) at = 0;
    Regs r{BIOS_VIDEO_SET_CURSOR_POSITION << 8};
    r.dx = uint16_t((at / m_.Columns()) << 8 | (at % m_.Columns()));
    m_.Interrupt(VIDEO_INTERRUPT, r);
}

// Draws the line from its start (tabs as blanks to the next tab stop),
// blanks what the line held beyond, and puts the cursor at its place.
void Shell::DrawLine(const std::string& line, size_t cursor, int* start, int* shown) {
    PlaceCursor(*start);
    const int columns = m_.Columns();
    int at = *start, cursorAt = *start;
    std::string cells;
    for (size_t i = 0; i < line.size(); i++) {
        if (i == cursor) cursorAt = at;
        int width = line[i] == '\t' ? kTabWidth - (at % columns) % kTabWidth : 1;
        cells.append(size_t(width), line[i] == '\t' ? ' ' : line[i]);
        at += width;
    }
    if (cursor >= line.size()) cursorAt = at;
    const int width = at - *start, blanks = *shown > width ? *shown - width : 0;
    ShowTyped(cells + std::string(size_t(blanks), ' '));
    // The screen may have scrolled: the start is where the cells end, less them.
    const int end = CursorAt();
    const int moved = *start + width + blanks - end;
    if (moved > 0) {
        *start -= moved;
        cursorAt -= moved;
    }
    *shown = width;
    PlaceCursor(cursorAt);
}

// The line as COMMAND.COM reads it through the BIOS: what is typed ahead
// waits in the key buffer for the prompt or the program. Editing: Left,
// Right, Home, End, Backspace, Del, Ins (insert, the start, or overwrite),
// Esc (the line cleared), F1 and F3 (one or all further characters of the
// last line), Up and Down (the last 20 lines).
std::optional<std::string> Shell::ReadLine(bool remember) {
    std::string line;
    size_t cursor = 0, recalled = history_.size();
    bool insert = true;
    int start = CursorAt(), shown = 0;
    const std::string last = history_.empty() ? std::string() : history_.back();
    auto show = [&] { DrawLine(line, cursor, &start, &shown); };
    auto take = [&](const std::string& text) {
        line = text.substr(0, kLineMax);
        cursor = line.size();
        show();
    };
    for (;;) {
        if (!host_.WaitForKey(m_)) {
            inputOver_ = true;
            return std::nullopt;
        }
        uint16_t key = m_.Interrupt(KEYBOARD_INTERRUPT, Regs{BIOS_KEY_READ << 8}).ax;
        uint8_t ch = uint8_t(key), scan = uint8_t(key >> 8);
        if (key == KEY_CTRL_BREAK) {  // the line is dropped
            PlaceCursor(start + shown);
            Write("^C");
            return std::string();
        }
        if (ch == 0x00 || ch == 0xE0) {
            if (scan == kScanLeft && cursor > 0) cursor--;
            else if (scan == kScanRight && cursor < line.size()) cursor++;
            else if (scan == kScanRight || scan == kScanF1) {
                if (cursor < line.size()) cursor++;
                else if (cursor < last.size()) line += last[cursor++];  // the last line's next character
            } else if (scan == kScanF3) {                               // the rest of the last line from here
                if (cursor < last.size()) line = line.substr(0, cursor) + last.substr(cursor);
                cursor = line.size();
            } else if (scan == kScanHome) cursor = 0;
            else if (scan == kScanEnd) cursor = line.size();
            else if (scan == kScanDel && cursor < line.size()) line.erase(cursor, 1);
            else if (scan == kScanIns) insert = !insert;
            else if (scan == kScanUp && recalled > 0) {
                take(history_[--recalled]);
                continue;
            } else if (scan == kScanDown && recalled < history_.size()) {
                take(++recalled < history_.size() ? history_[recalled] : std::string());
                continue;
            } else continue;
            show();
            continue;
        }
        if (ch == 0x0D) {
            cursor = line.size();
            show();
            if (remember && !TrimLeft(line).empty() && (history_.empty() || history_.back() != line)) {
                history_.push_back(line);
                if (history_.size() > kHistoryLines) history_.erase(history_.begin());
            }
            return line;
        }
        if (ch == 0x1B) {  // Esc: the line is cleared
            line.clear();
            cursor = 0;
        } else if (ch == 0x08) {
            if (cursor == 0) continue;
            line.erase(--cursor, 1);
        } else if ((ch >= 0x20 && ch != 0x7F) || ch == '\t') {
            if (insert || cursor == line.size()) {
                if (line.size() >= kLineMax) continue;
                line.insert(cursor++, 1, char(ch));
            } else {
                line[cursor++] = char(ch);
            }
        } else {
            continue;
        }
        show();
    }
}

bool Shell::Execute(const std::string& line) {
    if (frames_.empty()) host_.TakeBreak();  // one from before this line asks nothing
    try {
        RunLine(line);
    } catch (const std::exception& e) {
        // A DOS call that did not come back (e.g. a read from CON with no
        // key): the machine is as before the call; the shell goes on.
        frames_.clear();
        Write(std::string("\n[") + e.what() + "]\n");
    }
    return !Ending();
}

void Shell::RunLine(const std::string& text) {
    std::string line = TrimLeft(text);
    if (line.empty() || line[0] == ':') return;
    std::vector<std::string> first = ShellWords(line);
    if (Upper(first[0]) == "REM") return;  // no redirection on a remark
    // A pipe as COMMAND.COM makes one: each command's output in a file that
    // is the next one's input, the files deleted at the end.
    std::vector<std::string> segments;
    for (size_t at = 0;;) {
        size_t bar = line.find('|', at);
        segments.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    for (const std::string& s : segments)
        if (TrimLeft(s).empty()) return Message("Syntax error");
    status_.clear();
    std::string previous;
    for (size_t i = 0; i < segments.size() && !Ending(); i++) {
        std::string command, pipe;
        Redirection r;
        if (!SplitRedirections(segments[i], &command, &r)) break;
        if (!previous.empty() && r.input.empty()) r.input = previous;
        if (i + 1 < segments.size()) {
            pipe = "C:\\PIPE" + std::to_string(i % 2 + 1) + ".$$$";
            uint16_t h = 0;  // there even when this command's output goes elsewhere; hidden from DIR
            if (dos_.Create(pipe, &h, DOS_ATTRIBUTE_HIDDEN) == 0) dos_.Close(h);
            if (r.output.empty()) {
                r.output = pipe;
                r.pipe = true;
            }
        }
        std::vector<Saved> saved;
        bool ran = Redirect(r, &saved);
        if (ran) Command(command);
        PutBack(saved);
        if (!previous.empty()) dos_.Delete(previous);
        previous = pipe;
        if (!ran) break;
    }
    if (!previous.empty()) dos_.Delete(previous);
    if (!status_.empty()) Write(status_);
}

// "> FILE", ">> FILE" and "< FILE" anywhere on the line, with or without
// blanks; the rest is the command.
bool Shell::SplitRedirections(const std::string& line, std::string* command, Redirection* r) {
    // "SORT<A>>B" gives the command SORT, input A, and output B with append set. When a direction
    // is given twice, the last target counts.
    command->clear();
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c != '<' && c != '>') {
            *command += c;
            i++;
            continue;
        }
        bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
        i += append ? 2 : 1;
        while (i < line.size() && IsSeparator(line[i], false)) i++;
        size_t start = i;
        while (i < line.size() && !IsSeparator(line[i], false) && line[i] != '<' && line[i] != '>') i++;
        std::string target = line.substr(start, i - start);
        if (target.empty()) {
            Message("Syntax error");
            return false;
        }
        if (c == '<') {
            r->input = target;
        } else {
            r->output = target;
            r->append = append;
        }
    }
    *command = TrimRight(*command);
    return true;
}

// The file is opened through DOS, handle 0 or 1 made a copy of it (the old
// one kept in a copy of its own) and the file's own handle closed, so the
// program inherits the redirected handle.
bool Shell::Redirect(const Redirection& r, std::vector<Saved>* saved) {
    auto take = [&](uint16_t opened, uint16_t standard) {
        uint16_t copy = 0;
        if (dos_.Duplicate(standard, &copy) == 0) {
            dos_.ForceDuplicate(opened, standard);
            saved->push_back(Saved{standard, copy});
        }
        dos_.Close(opened);
    };
    if (!r.input.empty()) {
        uint16_t h = 0;
        if (dos_.Open(r.input, 0, &h) != 0) {
            Message("File not found");
            return false;
        }
        take(h, kStdin);
    }
    if (!r.output.empty()) {
        uint16_t h = 0;
        int e = 1;
        if (r.append && dos_.Open(r.output, 1, &h) == 0) {
            e = dos_.SeekToEnd(h);
            if (e) dos_.Close(h);
        }
        if (e && r.pipe) e = dos_.Open(r.output, 1, &h);  // made hidden, and a new file cannot replace it
        else if (e) e = dos_.Create(r.output, &h);
        if (e) {
            PutBack(*saved);
            Message("File creation error");
            return false;
        }
        take(h, kStdout);
    }
    return true;
}

void Shell::PutBack(std::vector<Saved>& saved) {
    // Undoes the redirections last to first, then frees each kept copy, so no handles are used up
    // from line to line.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        dos_.ForceDuplicate(it->copy, it->handle);
        dos_.Close(it->copy);
    }
    saved.clear();
}

// Runs one command whose pipes and redirections have already been taken off. CALL and IF come back
// here with the command that follows them.
void Shell::Command(const std::string& text) {
    std::string line = TrimLeft(text);
    if (line.empty()) return;
    // The name ends at a blank or a switch: "VORTREL/?" is VORTREL with "/?".
    size_t end = line.find_first_of(" \t/");
    std::string name = Upper(line.substr(0, end));
    std::string rest = end == std::string::npos ? std::string() : line.substr(end);
    if (name.size() > 4 && name.compare(0, 5, "ECHO.") == 0) return EchoCommand(line.substr(4));  // ECHO.TEXT
    if (name.size() == 2 && name[1] == ':') {
        if (name != "C:") Message("Invalid drive");
        return;
    }
    if (name == "EXIT") {
        exit_ = true;
        return;
    }
    if (name == "CALL") {
        std::string target = TrimLeft(rest);
        size_t e = target.find_first_of(" \t/");
        std::string path = FindCommand(target.substr(0, e));
        // The size test also covers a name that was not found, for which the path is empty.
        // Anything but a batch file runs as if CALL were not there.
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".BAT") == 0)
            RunBatch(path, e == std::string::npos ? std::string() : target.substr(e), true);
        else Command(target);
        return;
    }
    if (name == "GOTO") {
        // Goto() works on the top frame, so at the prompt, where there is none, the command does
        // nothing.
        if (!frames_.empty()) Goto(TrimLeft(rest));
        return;
    }
    if (name == "IF") return If(rest);
    if (name == "SHIFT") {
        // args[0] is %0, so the name goes first and the old %1 becomes %0.
        if (!frames_.empty() && !frames_.back().args.empty()) frames_.back().args.erase(frames_.back().args.begin());
        return;
    }
    if (name == "PAUSE") return Pause();
    if (name == "LH" || name == "LOADHIGH") {
        std::string target = TrimLeft(rest);
        size_t e = target.find_first_of(" \t/");
        if (target.empty()) return;
        std::string path = FindCommand(target.substr(0, e));
        if (path.empty()) return Message("Bad command or file name");
        return RunProgram(path, e == std::string::npos ? std::string() : target.substr(e), true);
    }
    // Tried before the disk is searched, so a built-in command hides a program of the same name.
    if (Builtin(name, rest)) return;
    std::string path = FindCommand(name);
    if (path.empty()) return Message("Bad command or file name");
    // A path from FindCommand() that is not empty ends in a four-character extension, so size() -
    // 4 cannot wrap here.
    if (path.compare(path.size() - 4, 4, ".BAT") == 0) return RunBatch(path, rest, false);
    RunProgram(path, rest, false);
}

std::string Shell::FindCommand(const std::string& given) {
    std::string name = Upper(given);
    for (char& c : name)
        if (c == '/') c = '\\';
    if (name.empty() || name.find_first_of("*?") != std::string::npos) return {};
    auto isFile = [&](const std::string& n) {
        uint16_t attributes = 0;
        return dos_.Attributes(n, &attributes) == 0 && !(attributes & DOS_ATTRIBUTE_DIRECTORY);
    };
    size_t dot = name.find('.', name.find_last_of("\\:") == std::string::npos ? 0 : name.find_last_of("\\:"));
    if (dot != std::string::npos) {
        std::string ext = name.substr(dot);
        if (ext != ".COM" && ext != ".EXE" && ext != ".BAT") return {};
        return isFile(name) ? name : std::string();
    }
    for (const char* ext : {".COM", ".EXE", ".BAT"})
        if (isFile(name + ext)) return name + ext;
    // Then the folders of PATH, for a bare name.
    if (name.find_first_of("\\:") != std::string::npos) return {};
    const std::string path = Variable("PATH");
    for (size_t at = 0; at < path.size();) {
        size_t end = path.find(';', at);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(at, end - at);
        at = end + 1;
        if (folder.empty()) continue;
        if (folder.back() != '\\') folder += '\\';
        for (const char* ext : {".COM", ".EXE", ".BAT"})
            if (isFile(folder + name + ext)) return folder + name + ext;
    }
    return {};
}

// A block a program left behind as a copy of itself: in use, owned by
// itself (as a program's PSP is), and not there before it ran.
std::optional<uint16_t> Shell::CopyLeftResident(const std::vector<Mcb>& before) {
    for (const Mcb& b : m_.Mcbs()) {
        if (b.owner == 0 || b.owner != b.segment + 1) continue;
        bool old = false;
        for (const Mcb& o : before) old = old || (o.segment == b.segment && o.owner == b.owner);
        if (!old) return b.owner;
    }
    return std::nullopt;
}

void Shell::RunProgram(const std::string& program, const std::string& tail, bool high) {
    RunOptions options;
    options.upperMemory = high;
    for (const char* name : {"COMSPEC", "PATH"})  // removed with SET: not in the program's either
        if (Variable(name).empty()) options.environment.push_back(std::string(name) + "=");
    for (const auto& [name, value] : environment_) options.environment.push_back(name + "=" + value);
    const std::vector<Mcb> before = m_.Mcbs();
    RunResult r = host_.RunProgram(m_, program, TrimRight(tail), options);
    if (r.stop == Stop::Exited || r.stop == Stop::Resident) errorLevel_ = r.exitCode;
    brokenByDos_ = r.stop == Stop::Exited && r.endType == DOS_EXIT_BREAK;
    if (!frames_.empty() && r.stop != Stop::Error) return;  // a batch file tests ERRORLEVEL instead
    char text[200];
    if (r.stop == Stop::Error) {
        std::snprintf(text, sizeof text, "\n[pcsim: %s]\n", r.error.c_str());
    } else if (std::optional<uint16_t> copy = r.stop == Stop::Exited ? CopyLeftResident(before) : std::nullopt) {
        std::snprintf(text, sizeof text, "\n[exited, exit code %d; a copy stays resident at %04X]\n", r.exitCode,
                      unsigned(*copy));
    } else {
        std::snprintf(text, sizeof text, "\n[%s, exit code %d]\n", StopName(r.stop), r.exitCode);
    }
    status_ += text;
}

// ---- batch files ----

void Shell::RunBatch(const std::string& path, const std::string& tail, bool call) {
    uint16_t h = 0;
    if (dos_.Open(path, 0, &h) != 0) return Message("Batch file missing");
    std::string bytes, chunk;
    while (dos_.Read(h, &chunk) == 0 && !chunk.empty()) bytes += chunk;
    dos_.Close(h);
    BatchFrame frame;
    frame.name = path;
    bytes = bytes.substr(0, bytes.find('\x1A'));
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        frame.lines.push_back(line);
        at = end + 1;
    }
    std::string shown = path.rfind("C:\\", 0) == 0 ? path.substr(3) : path;
    frame.args.push_back(shown.substr(0, shown.size() - 4));
    for (const std::string& w : ShellWords(tail, true)) frame.args.push_back(w);
    frame.echo = Echo();
    if (!call && !frames_.empty()) {  // without CALL, a batch file never comes back
        frames_.back() = frame;
        return;
    }
    if (frames_.size() >= kMaxBatchDepth) return Message("Batch files nested too deep");
    frames_.push_back(frame);
    const size_t depth = frames_.size();
    while (frames_.size() >= depth && !Ending()) {
        BatchFrame& top = frames_.back();
        if (top.next >= top.lines.size()) {
            frames_.pop_back();
            continue;
        }
        if (!host_.Yield(m_)) break;
        // A program that DOS ended for the break has had its ^C echoed.
        const bool echoed = std::exchange(brokenByDos_, false);
        if (BreakTyped() || echoed) {
            if (!echoed) Write("^C");
            if (AskTerminate()) {
                frames_.clear();
                break;
            }
        }
        std::string raw = frames_.back().lines[frames_.back().next++];
        BatchLine(raw);
    }
}

// Ctrl-Break typed while the batch file runs: its key still in the buffer,
// or read by the program that ran meanwhile.
bool Shell::BreakTyped() {
    bool typed = host_.TakeBreak();
    typed = m_.TakeDosBreak() || typed;
    Regs peek = m_.Interrupt(KEYBOARD_INTERRUPT, Regs{BIOS_KEY_PEEK << 8});
    if (!(peek.flags & platform::FLAG_ZF) && peek.ax == KEY_CTRL_BREAK) {
        m_.Interrupt(KEYBOARD_INTERRUPT, Regs{BIOS_KEY_READ << 8});
        typed = true;
    }
    return typed;
}

void Shell::BatchLine(const std::string& raw) {
    // Expansion comes before the tests for a label and for @, so an argument may supply the whole
    // command, its @ included.
    std::string line = TrimLeft(Expand(raw));
    if (line.empty() || line[0] == ':') return;
    bool quiet = line[0] == '@';
    if (quiet) line = TrimLeft(line.substr(1));
    if (line.empty()) return;
    if (Echo() && !quiet) Write("\nC:\\>" + line + "\n");
    RunLine(line);
}

// %0 to %9, %% for a single %; %NAME% stands for the variable's value (SET).
std::string Shell::Expand(const std::string& line) const {
    const std::vector<std::string>& args = frames_.back().args;
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] != '%' || i + 1 >= line.size()) {
            out += line[i];
            continue;
        }
        char next = line[i + 1];
        if (next == '%') {
            out += '%';
            i++;
        } else if (next >= '0' && next <= '9') {
            size_t n = size_t(next - '0');
            if (n < args.size()) out += args[n];
            i++;
        } else {
            size_t close = line.find('%', i + 1);
            if (close == std::string::npos) {
                out += line[i];
                continue;
            }
            out += Variable(line.substr(i + 1, close - i - 1));
            i = close;
        }
    }
    return out;
}

void Shell::Goto(const std::string& target) {
    // Labels compare in upper case, on their first eight characters.
    auto labelOf = [](const std::string& text) {
        // The colon is optional, so GOTO END and GOTO :END find the same line.
        std::vector<std::string> words = ShellWords(!text.empty() && text[0] == ':' ? text.substr(1) : text);
        return words.empty() ? std::string() : Upper(words[0]).substr(0, 8);
    };
    std::string label = labelOf(target);
    BatchFrame& top = frames_.back();
    // The search starts at the top of the file, so jumps go backwards too and the first of two
    // equal labels wins. Lines are compared as stored, without expansion.
    for (size_t i = 0; i < top.lines.size(); i++) {
        std::string line = TrimLeft(top.lines[i]);
        if (line.empty() || line[0] != ':') continue;
        if (!label.empty() && labelOf(line) == label) {
            top.next = i + 1;
            return;
        }
    }
    Message("Label not found");
    // With next past the last line, the batch loop drops this frame on its next turn and the file
    // ends.
    top.next = top.lines.size();
}

// IF [NOT] ERRORLEVEL n command, IF [NOT] EXIST name command,
// IF [NOT] text==text command.
void Shell::If(const std::string& rest) {
    std::string text = TrimLeft(rest);
    auto word = [&](std::string& from) {
        std::string t = TrimLeft(from);
        size_t e = t.find_first_of(" \t");
        std::string w = t.substr(0, e);
        from = e == std::string::npos ? std::string() : t.substr(e);
        return w;
    };
    bool negate = false;
    std::string probe = text;
    if (Upper(word(probe)) == "NOT") {
        negate = true;
        text = probe;
    }
    probe = text;
    std::string kind = Upper(word(probe));
    bool holds = false;
    if (kind == "ERRORLEVEL" || kind == "EXIST") {
        std::string value = word(probe);
        if (value.empty() || TrimLeft(probe).empty()) return Message("Syntax error");
        if (kind == "ERRORLEVEL") {
            if (value.find_first_not_of("0123456789") != std::string::npos || value.size() > 3)
                return Message("Syntax error");
            holds = errorLevel_ >= std::stoi(value);
        } else {
            std::vector<ShellDos::Entry> found;
            holds =
                dos_.Find(value, DOS_ATTRIBUTE_READ_ONLY | DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM, &found) == 0;
            if (!holds && value.find_first_of("*?") == std::string::npos) {
                uint16_t attributes = 0;  // a device, as NUL in every directory
                holds = dos_.Attributes(value, &attributes) == 0 && !(attributes & DOS_ATTRIBUTE_DIRECTORY);
            }
        }
        text = probe;
    } else {
        size_t eq = text.find("==");
        if (eq == std::string::npos) return Message("Syntax error");
        std::string left = TrimRight(TrimLeft(text.substr(0, eq)));
        std::string after = text.substr(eq + 2);
        std::string right = word(after);
        if (left.empty() || left.find_first_of(" \t") != std::string::npos || right.empty() || TrimLeft(after).empty())
            return Message("Syntax error");
        holds = left == right;
        text = after;
    }
    if (holds != negate) Command(text);
}

void Shell::Pause() {
    Write("Press any key to continue . . .");
    uint16_t key = ReadKey();
    if (key == KEY_CTRL_BREAK && !Ending()) {
        Write("^C");
        if (!frames_.empty() && AskTerminate()) {
            frames_.clear();
            return;
        }
    }
    Write("\n");
}

bool Shell::AskTerminate() {
    Write("\nTerminate batch job (Y/N)? ");
    for (;;) {
        uint16_t key = ReadKey();
        if (Ending()) return true;
        char c = char(std::toupper(uint8_t(key)));
        if (c == 'Y' || c == 'N') {
            Write(std::string(1, c) + "\n");
            return c == 'Y';
        }
    }
}

}  // namespace pcsim::cli
