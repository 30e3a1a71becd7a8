// pcsim command line:
//   pcsim run [--drive DIR] [--profile NAME] [--silent] PROGRAM [ARGS...]
//   pcsim shell [--drive DIR] [--profile NAME] [--silent]
//   pcsim exec [--drive DIR] [--profile NAME] [--high] [--keys HEX,HEX... [--keys-after TICKS]]
//              PROGRAM [ARGS...]
// run and shell work in real time in the terminal (Ctrl+\ stops pcsim, Ctrl+C
// is the keyboard's Ctrl-Break); exec runs in virtual time without a terminal,
// for scripts: the program's output to handles 1 and 2 goes to stdout, its
// exit code is pcsim's. exec types each key when the program waits for input
// (so a program that clears typed-ahead keys at its start still gets them), or
// all of them after the given number of timer ticks; --high loads the program
// into upper memory when it fits there.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pcsim/cli/terminal.h"
#include "pcsim/machine.h"

namespace {

namespace fs = std::filesystem;
using pcsim::Machine;
using pcsim::RunResult;
using pcsim::Stop;

struct Options {
    std::string command;
    fs::path drive = ".";
    bool driveGiven = false;
    pcsim::Profile profile;
    bool silent = false;
    bool high = false;
    std::vector<uint16_t> keys;
    std::optional<uint32_t> keysAfter;
    std::vector<std::string> rest;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: pcsim run [--drive DIR] [--profile NAME] [--silent] PROGRAM [ARGS...]\n"
                 "       pcsim shell [--drive DIR] [--profile NAME] [--silent]\n"
                 "       pcsim exec [--drive DIR] [--profile NAME] [--high] [--keys HEX,HEX... [--keys-after TICKS]]\n"
                 "                  PROGRAM [ARGS...]\n"
                 "profiles:");
    for (const std::string& n : pcsim::Profile::Names()) std::fprintf(stderr, " %s", n.c_str());
    std::fprintf(stderr, "\n");
    return 2;
}

bool Parse(int argc, char** argv, Options& o) {
    if (argc < 2) return false;
    o.command = argv[1];
    int i = 2;
    for (; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--drive" && i + 1 < argc) {
            o.drive = argv[++i];
            o.driveGiven = true;
        } else if (a == "--profile" && i + 1 < argc) {
            auto p = pcsim::Profile::Named(argv[++i]);
            if (!p) return false;
            o.profile = *p;
        } else if (a == "--keys" && i + 1 < argc) {
            std::string list = argv[++i];
            for (size_t at = 0; at < list.size();) {
                size_t end = list.find(',', at);
                if (end == std::string::npos) end = list.size();
                o.keys.push_back(uint16_t(std::stoul(list.substr(at, end - at), nullptr, 16)));
                at = end + 1;
            }
        } else if (a == "--keys-after" && i + 1 < argc) {
            o.keysAfter = uint32_t(std::stoul(argv[++i]));
        } else if (a == "--high") {
            o.high = true;
        } else if (a == "--silent") {
            o.silent = true;
        } else {
            break;
        }
    }
    for (; i < argc; i++) o.rest.push_back(argv[i]);
    return o.command == "shell" || ((o.command == "run" || o.command == "exec") && !o.rest.empty());
}

// The program as DOS finds it on C:: the name as given, or with .COM or .EXE.
std::string FindProgram(Machine& m, const std::string& name) {
    std::string dos = name;
    for (char& c : dos)
        if (c == '/') c = '\\';
    if (m.ReadFile(dos)) return dos;
    for (const char* ext : {".COM", ".EXE"})
        if (m.ReadFile(dos + ext)) return dos + ext;
    return {};
}

std::string Tail(const std::vector<std::string>& words, size_t from) {
    std::string tail;
    for (size_t i = from; i < words.size(); i++) tail += " " + words[i];
    return tail;
}

// The terminal is drawn from video memory this often while a program runs.
constexpr double kFrameMs = 33;

// Runs the machine in real time with the terminal until the program ends:
// frames of kFrameMs, the screen drawn and the keys passed after each.
RunResult Drive(Machine& m, pcsim::cli::Terminal& term, RunResult r, bool silent) {
    size_t tones = m.Tones().size();
    uint32_t bells = m.Bells();
    for (;;) {
        term.Draw(m);
        if (!silent && (m.Tones().size() != tones || m.Bells() != bells)) term.Bell();
        tones = m.Tones().size();
        bells = m.Bells();
        if (r.stop == Stop::Exited || r.stop == Stop::Resident || r.stop == Stop::Error) return r;
        m.QueueKeys(term.ReadKeys(r.stop == Stop::WaitingForInput ? 10 : 0));
        for (int n = term.TakeBreaks(); n > 0; n--) m.PressCtrlBreak();
        if (term.QuitRequested()) return RunResult{Stop::Error, 0, "stopped by Ctrl+\\"};
        r = m.AdvanceTime(kFrameMs);
    }
}

void Print(Machine& m, const std::string& text) {
    for (char c : text) {
        if (c == '\n') m.Interrupt(0x10, pcsim::Regs{0x0E0D});
        m.Interrupt(0x10, pcsim::Regs{uint16_t(0x0E00 | uint8_t(c))});
    }
}

// A host path to the program, without --drive: its folder becomes C:.
void DriveFromProgramPath(Options& o) {
    fs::path given(o.rest[0]);
    if (!o.driveGiven && given.has_parent_path() && fs::is_regular_file(given)) {
        o.drive = given.parent_path();
        o.rest[0] = given.filename().string();
    }
}

// The machine for run and exec, and the program as found on its drive C:.
std::unique_ptr<Machine> Prepare(Options& o, std::string& program) {
    DriveFromProgramPath(o);
    auto m = std::make_unique<Machine>(o.profile, o.drive);
    program = FindProgram(*m, o.rest[0]);
    if (program.empty()) {
        std::fprintf(stderr, "pcsim: %s not found on drive %s\n", o.rest[0].c_str(), o.drive.c_str());
        return nullptr;
    }
    return m;
}

int ExecCommand(Options o) {
    std::string program;
    auto machine = Prepare(o, program);
    if (!machine) return 2;
    Machine& m = *machine;
    pcsim::RunOptions options;
    options.upperMemory = o.high;
    if (o.keysAfter) m.QueueKeys(o.keys, *o.keysAfter);
    RunResult r = m.Run(program, Tail(o.rest, 1), options);
    // While the program waits for input: the next key, or time goes on so
    // that its own timeouts can fire, up to 10 s of virtual time in all.
    constexpr double kStepMs = 250, kIdleLimitMs = 10000;
    size_t next = o.keysAfter ? o.keys.size() : 0;
    for (double idle = 0; r.stop == Stop::WaitingForInput || r.stop == Stop::TimeReached;) {
        if (r.stop == Stop::WaitingForInput && next < o.keys.size()) {
            m.PressKey(o.keys[next++]);
        } else if (r.stop == Stop::WaitingForInput) {
            if (idle >= kIdleLimitMs) break;
            idle += kStepMs;
            r = m.AdvanceTime(kStepMs);
            continue;
        }
        r = m.Resume();
    }
    std::string out = m.TakeOutput();
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (r.stop == Stop::Exited || r.stop == Stop::Resident) return r.exitCode;
    std::fprintf(stderr, "pcsim: %s\n", r.stop == Stop::Error ? r.error.c_str() : pcsim::StopName(r.stop));
    return 125;
}

int RunCommand(Options o) {
    std::string program;
    auto machine = Prepare(o, program);
    if (!machine) return 2;
    Machine& m = *machine;
    RunResult r;
    {
        pcsim::cli::Terminal term;
        m.SetRealTime(true);
        m.SetRefreshInterval(kFrameMs);
        r = Drive(m, term, m.Run(program, Tail(o.rest, 1)), o.silent);
    }
    // The terminal is back: what the program wrote to DOS stays readable.
    std::string out = m.TakeOutput();
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (r.stop == Stop::Error) {
        std::fprintf(stderr, "pcsim: %s\n", r.error.c_str());
        return 125;
    }
    return r.exitCode;
}

std::string MemoryList(Machine& m) {
    std::string out = "Segment  Type  Owner  Paragraphs  Name\n";
    for (const pcsim::Mcb& b : m.Mcbs()) {
        char line[96];
        std::snprintf(line, sizeof line, " %04X     %c    %04X     %5u     %s\n", b.segment, b.type, b.owner,
                      unsigned(b.size), b.owner == 0 ? "(free)" : b.name.c_str());
        out += line;
    }
    return out;
}

// DIR through DOS's own find functions, with the record in scratch memory.
std::string Directory(Machine& m) {
    constexpr uint16_t seg = Machine::kScratchSegment;
    const char pattern[] = "*.*";
    m.WriteMemory(Machine::Linear(seg, 0x100), pattern, sizeof pattern);
    pcsim::Regs dta{0x1A00};
    dta.ds = seg;
    dta.dx = 0x200;
    m.Interrupt(0x21, dta);
    pcsim::Regs find{0x4E00};
    find.cx = 0x10;
    find.ds = seg;
    find.dx = 0x100;
    std::string out;
    int files = 0;
    for (pcsim::Regs r = m.Interrupt(0x21, find); !(r.flags & 1); r = m.Interrupt(0x21, pcsim::Regs{0x4F00})) {
        const uint8_t* rec = m.Memory() + Machine::Linear(seg, 0x200);
        uint32_t size = uint32_t(rec[0x1A] | rec[0x1B] << 8 | rec[0x1C] << 16 | rec[0x1D] << 24);
        char line[64];
        if (rec[0x15] & 0x10) std::snprintf(line, sizeof line, "%-12s  <DIR>\n", reinterpret_cast<const char*>(rec + 0x1E));
        else std::snprintf(line, sizeof line, "%-12s %10u\n", reinterpret_cast<const char*>(rec + 0x1E), size);
        out += line;
        files++;
    }
    return out + std::to_string(files) + " file(s)\n";
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    for (char c : line) {
        if (c == ' ') {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) words.push_back(cur);
    return words;
}

int ShellCommand(const Options& o) {
    Machine m(o.profile, o.drive);
    pcsim::cli::Terminal term;
    m.SetRealTime(true);
    m.SetRefreshInterval(kFrameMs);
    Print(m, "pcsim shell. Programs on C: run one after another. DIR, MEM, CLS, LH, EXIT.\n");
    for (;;) {
        Print(m, "\nC:\\>");
        std::string line;
        bool done = false;
        while (!done) {
            term.Draw(m);
            if (term.QuitRequested()) return 0;
            m.ServeInterrupts();
            // Keys go through the BIOS, as COMMAND.COM reads them: what is
            // typed ahead waits in the key buffer for the prompt or the program.
            m.QueueKeys(term.ReadKeys(20));
            for (int n = term.TakeBreaks(); n > 0; n--) m.PressCtrlBreak();
            m.ServeInterrupts();
            while (!done && !(m.Interrupt(0x16, pcsim::Regs{0x0100}).flags & 0x0040)) {
                uint16_t key = m.Interrupt(0x16, pcsim::Regs{0x0000}).ax;
                uint8_t ch = uint8_t(key);
                if (key == 0x0000) {  // Ctrl-Break: the line is dropped
                    Print(m, "^C");
                    line.clear();
                    done = true;
                } else if (ch == 0x0D) {
                    done = true;
                } else if (ch == 0x08) {
                    if (!line.empty()) {
                        line.pop_back();
                        Print(m, "\b \b");
                    }
                } else if (ch >= 0x20 && ch < 0x7F && line.size() < 120) {
                    line += char(ch);
                    Print(m, std::string(1, char(ch)));
                }
            }
        }
        Print(m, "\n");
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        std::string cmd = words[0];
        for (char& c : cmd) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (cmd == "EXIT") return 0;
        if (cmd == "MEM") {
            Print(m, MemoryList(m));
            continue;
        }
        if (cmd == "DIR") {
            Print(m, Directory(m));
            continue;
        }
        if (cmd == "CLS") {
            m.Interrupt(0x10, pcsim::Regs{0x0003});
            continue;
        }
        // LH (LOADHIGH) PROGRAM ARGS: into upper memory when it fits there.
        pcsim::RunOptions options;
        if (cmd == "LH" || cmd == "LOADHIGH") {
            words.erase(words.begin());
            options.upperMemory = true;
            if (words.empty()) continue;
        }
        std::string program = FindProgram(m, words[0]);
        if (program.empty()) {
            Print(m, "Bad command or file name\n");
            continue;
        }
        RunResult r = Drive(m, term, m.Run(program, Tail(words, 1), options), o.silent);
        char text[160];
        if (r.stop == Stop::Error) std::snprintf(text, sizeof text, "\n[pcsim: %s]\n", r.error.c_str());
        else std::snprintf(text, sizeof text, "\n[%s, exit code %d]\n", pcsim::StopName(r.stop), r.exitCode);
        Print(m, text);
        if (term.QuitRequested()) return 0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) return Usage();
    try {
        if (o.command == "exec") return ExecCommand(o);
        return o.command == "run" ? RunCommand(o) : ShellCommand(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pcsim: %s\n", e.what());
        return 125;
    }
}
