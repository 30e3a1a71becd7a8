// pcsim command line:
//   pcsim run [--drive DIR] [--profile NAME] [--silent] PROGRAM [ARGS...]
//   pcsim shell [--drive DIR] [--profile NAME] [--silent]
//   pcsim exec [--drive DIR] [--profile NAME] [--high] [--keys HEX,HEX... [--keys-after TICKS]]
//              PROGRAM [ARGS...]
// run and shell work in real time in the terminal (Ctrl+\ stops pcsim, Ctrl+C
// is the keyboard's Ctrl-Break); run leaves the program's last screen in the
// terminal and the exit status on a line under it. exec runs in virtual time
// without a terminal, for scripts: the program's output to handles 1 and 2
// goes to stdout, its exit code is pcsim's. exec types each key when the
// program waits for input (so a program that clears typed-ahead keys at its
// start still gets them), or all of them after the given number of timer
// ticks; --high loads the program into upper memory when it fits there.
// Bad options end pcsim with a message and exit status 2; --help prints the
// usage on standard output.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pcsim/cli/cp437.h"
#include "pcsim/cli/option_values.h"
#include "pcsim/cli/shell.h"
#include "pcsim/cli/terminal.h"
#include "pcsim/cli/typed_run.h"
#include "pcsim/machine.h"
#include "platform/bios_functions.h"
#include "platform/cpu_flags.h"
#include "platform/interrupt_vectors.h"
#include "platform/bios_data.h"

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

// The profile names, blank-separated.
std::string ProfileList() {
    std::string list;
    for (const std::string& n : pcsim::Profile::Names()) list += (list.empty() ? "" : " ") + n;
    return list;
}

// The usage on standard error (exit status 2), or for --help on standard
// output (0).
int Usage(std::FILE* to = stderr, int status = 2) {
    std::fprintf(to,
                 "usage: pcsim run [--drive DIR] [--profile NAME] [--silent] PROGRAM [ARGS...]\n"
                 "       pcsim shell [--drive DIR] [--profile NAME] [--silent]\n"
                 "       pcsim exec [--drive DIR] [--profile NAME] [--high] [--keys HEX,HEX... [--keys-after TICKS]]\n"
                 "                  PROGRAM [ARGS...]\n"
                 "       pcsim --help\n"
                 "profiles: %s\n",
                 ProfileList().c_str());
    return status;
}

// Options of each command; a bad one: false with the message in error (an
// empty message: the usage text says it).
bool Parse(int argc, char** argv, Options& o, std::string* error) {
    if (argc < 2) return false;
    o.command = argv[1];
    bool exec = o.command == "exec", run = o.command == "run";
    if (!exec && !run && o.command != "shell") return false;
    int i = 2;
    for (; i < argc; i++) {
        std::string a = argv[i];
        bool valued = a == "--drive" || a == "--profile" || (exec && (a == "--keys" || a == "--keys-after"));
        if (valued && i + 1 >= argc) {
            *error = a + " needs a value";
            return false;
        }
        if (a == "--drive") {
            o.drive = argv[++i];
            o.driveGiven = true;
            std::error_code ec;
            if (!fs::is_directory(o.drive, ec)) {
                *error = "--drive: '" + o.drive.string() + "' is not a directory";
                return false;
            }
        } else if (a == "--profile") {
            auto p = pcsim::Profile::Named(argv[++i]);
            if (!p) {
                *error = std::string("--profile: '") + argv[i] + "' is not a profile; the profiles: " + ProfileList();
                return false;
            }
            o.profile = *p;
        } else if (exec && a == "--keys") {
            auto keys = pcsim::cli::ParseKeyList(a, argv[++i], error);
            if (!keys) return false;
            o.keys.insert(o.keys.end(), keys->begin(), keys->end());
        } else if (exec && a == "--keys-after") {
            o.keysAfter = pcsim::cli::ParseCount(a, argv[++i], "ticks", 0xFFFFFF, error);
            if (!o.keysAfter) return false;
        } else if (exec && a == "--high") {
            o.high = true;
        } else if (!exec && a == "--silent") {
            o.silent = true;
        } else if (a.rfind("--", 0) == 0) {
            *error = "unknown option " + a + " for pcsim " + o.command;
            return false;
        } else {
            break;
        }
    }
    for (; i < argc; i++) o.rest.push_back(argv[i]);
    if (o.command == "shell" && !o.rest.empty()) {
        *error = "pcsim shell takes no program: " + o.rest[0];
        return false;
    }
    return o.command == "shell" || !o.rest.empty();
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

// Whether the BIOS key buffer is empty, read from its pointers (a program
// may be halted inside the BIOS, so no service is called).
bool KeyBufferEmpty(const Machine& m) {
    return m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD) == m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL);
}

// Runs the machine in real time with the terminal until the program ends:
// frames of kFrameMs, the screen drawn and the keys passed after each. A
// Ctrl-C typed meanwhile is noted in *broke (when given).
RunResult Drive(Machine& m, pcsim::cli::Terminal& term, RunResult r, bool silent, bool* broke = nullptr) {
    size_t tones = m.Tones().size();
    uint32_t bells = m.Bells();
    for (;;) {
        term.Draw(m);
        if (!silent && (m.Tones().size() != tones || m.Bells() != bells)) term.Bell();
        tones = m.Tones().size();
        bells = m.Bells();
        if (r.stop == Stop::Exited || r.stop == Stop::Resident || r.stop == Stop::Error) return r;
        m.QueueKeys(term.ReadKeys(r.stop == Stop::WaitingForInput ? 10 : 0));
        for (int n = term.TakeBreaks(); n > 0; n--) {
            m.PressCtrlBreak();
            if (broke) *broke = true;
        }
        if (term.QuitRequested()) return RunResult{Stop::Error, 0, "stopped by Ctrl+\\"};
        m.TakeOutput();  // the screen shows it; kept, it would grow without end
        // The program has had every key, the last Ctrl-Z included, and waits.
        if (r.stop == Stop::WaitingForInput && term.InputEnded() && m.QueuedKeys() == 0 && KeyBufferEmpty(m))
            return RunResult{Stop::Error, 0, "end of input: the program waits for more"};
        r = m.AdvanceTime(kFrameMs);
    }
}

// One line when the terminal cannot show the whole PC screen; the program
// then runs in the part that fits.
std::string SmallTerminalLine(const pcsim::cli::Terminal& term, const Machine& m) {
    if (term.Columns() >= m.Columns() && term.Rows() >= m.Rows()) return {};
    // Short, so that a narrow terminal shows it whole.
    return "pcsim: this terminal is " + std::to_string(term.Columns()) + "x" + std::to_string(term.Rows()) +
           ", the PC screen " + std::to_string(m.Columns()) + "x" + std::to_string(m.Rows());
}

// The screen as text, as a console keeps it when the program has ended:
// each row without its trailing blanks, up to the last row with text.
std::string ScreenText(const Machine& m) {
    std::vector<std::string> rows;
    for (int r = 0; r < m.Rows(); r++) {
        std::string line;
        int used = m.Columns();
        while (used > 0 && (m.CharAt(r, used - 1) == ' ' || m.CharAt(r, used - 1) == 0)) used--;
        for (int c = 0; c < used; c++) line += pcsim::cli::Cp437(m.CharAt(r, c));
        rows.push_back(line);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// A host path to the program, without --drive: its folder becomes C:.
void DriveFromProgramPath(Options& o) {
    fs::path given(o.rest[0]);
    std::error_code ec;
    if (!o.driveGiven && given.has_parent_path() && fs::is_regular_file(given, ec)) {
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
    size_t next = o.keysAfter ? o.keys.size() : 0;
    RunResult r = pcsim::cli::RunTypingKeys(m, program, Tail(o.rest, 1), options, o.keys, &next);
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
        std::string small = SmallTerminalLine(term, m);
        if (!small.empty()) term.Notice(small, 3000);
        m.SetRealTime(true);
        m.SetRefreshInterval(kFrameMs);
        if (!term.QuitRequested()) r = Drive(m, term, m.Run(program, Tail(o.rest, 1)), o.silent);
        else r = RunResult{Stop::Error, 0, "stopped by Ctrl+\\"};
    }
    // The terminal is back: the last screen stays in it, as on a console,
    // and the exit status follows on a line of its own.
    std::string screen = ScreenText(m);
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    if (r.stop == Stop::Error) {
        std::printf("[pcsim: %s]\n", r.error.c_str());
        return 125;
    }
    std::printf("[%s, exit code %d]\n", pcsim::StopName(r.stop), r.exitCode);
    return r.exitCode;
}

// The shell's front end: programs run in real time with the terminal drawn,
// and the time between keys passes with the machine's interrupts served.
class TerminalHost : public pcsim::cli::ShellHost {
public:
    TerminalHost(pcsim::cli::Terminal& term, bool silent) : term_(term), silent_(silent) {}

    RunResult RunProgram(Machine& m, const std::string& program, const std::string& tail,
                         const pcsim::RunOptions& options) override {
        return Drive(m, term_, m.Run(program, tail, options), silent_, &broke_);
    }

    bool WaitForKey(Machine& m) override {
        for (;;) {
            term_.Draw(m);
            if (term_.QuitRequested()) return false;
            m.ServeInterrupts();
            // A key typed ahead is taken at once, without waiting on the terminal.
            if (!(m.Interrupt(KEYBOARD_INTERRUPT, pcsim::Regs{BIOS_KEY_PEEK << 8}).flags & platform::FLAG_ZF))
                return true;
            // Keys go through the BIOS, as COMMAND.COM reads them: what is
            // typed ahead waits in the key buffer for the prompt or the program.
            m.QueueKeys(term_.ReadKeys(m.QueuedKeys() ? 0 : 20));
            for (int n = term_.TakeBreaks(); n > 0; n--) m.PressCtrlBreak();
            m.ServeInterrupts();
            if (!(m.Interrupt(KEYBOARD_INTERRUPT, pcsim::Regs{BIOS_KEY_PEEK << 8}).flags & platform::FLAG_ZF))
                return true;
            if (term_.InputEnded() && m.QueuedKeys() == 0) return false;
        }
    }

    // Between batch lines: the screen at most once a frame, the keys (a
    // Ctrl-C into the key buffer as Ctrl-Break), the timer served.
    bool Yield(Machine& m) override {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastYield_ >= std::chrono::milliseconds(int(kFrameMs))) {
            lastYield_ = now;
            term_.Draw(m);
            m.TakeOutput();
            m.ServeInterrupts();
        }
        m.QueueKeys(term_.ReadKeys(0));
        for (int n = term_.TakeBreaks(); n > 0; n--) m.PressCtrlBreak();
        m.ServeInterrupts();
        return !term_.QuitRequested();
    }

    bool TakeBreak() override {
        bool broke = broke_;
        broke_ = false;
        return broke;
    }

    bool Stopped() const override { return term_.QuitRequested(); }

private:
    pcsim::cli::Terminal& term_;
    bool silent_;
    bool broke_ = false;  // a Ctrl-C while a program ran
    std::chrono::steady_clock::time_point lastYield_{};
};

// The folder of drive C: in the greeting, its end when it is long.
std::string ShownFolder(const fs::path& drive) {
    std::error_code ec;
    std::string folder = fs::absolute(drive, ec).lexically_normal().string();
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    constexpr size_t kRoom = 40;
    return folder.size() <= kRoom ? folder : "..." + folder.substr(folder.size() - (kRoom - 3));
}

int ShellCommand(const Options& o) {
    Machine m(o.profile, o.drive);
    pcsim::cli::Terminal term;
    m.SetRealTime(true);
    m.SetRefreshInterval(kFrameMs);
    TerminalHost host(term, o.silent);
    pcsim::cli::Shell shell(m, host);
    std::string small = SmallTerminalLine(term, m);
    if (!small.empty()) shell.Write(small + "\n");
    shell.Write("pcsim shell: a DOS prompt; drive C: is " + ShownFolder(o.drive) + "\n" +
                "HELP lists the commands and keys. EXIT (or Ctrl+\\ at any time) leaves pcsim.\n");
    shell.Interact();
    return 0;
}

int Main(int argc, char** argv) {
    Options o;
    std::string error;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(stdout, 0);
    if (!Parse(argc, argv, o, &error)) {
        if (error.empty()) return Usage();
        std::fprintf(stderr, "pcsim: %s\n", error.c_str());
        return 2;
    }
    if (o.command == "exec") return ExecCommand(o);
    return o.command == "run" ? RunCommand(o) : ShellCommand(o);
}

}  // namespace

int main(int argc, char** argv) {
    // Nothing escapes: a failure inside the emulator or the host ends pcsim
    // with a message (the terminal is given back on the way).
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pcsim: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "pcsim: unexpected failure\n");
    }
    return 125;
}
