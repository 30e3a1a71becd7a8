// The pcsim shell: a DOS prompt on a Machine, as COMMAND.COM gives one.
// Command lines with redirection (> FILE, >> FILE, < FILE, set up through
// DOS on the standard handles for the program and put back after it; A | B
// through a file between them), the
// built-in commands, programs on drive C: and batch files (@, ECHO, REM,
// :label, GOTO, IF [NOT] ERRORLEVEL|EXIST|a==b, CALL, PAUSE, SHIFT, %0-%9).
// Everything the shell writes goes through DOS handle 1 (messages: 2), so it
// can be redirected and is in the machine's output like a program's.
// The front end (the terminal, or a test) runs the programs and the time
// between keys, through ShellHost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pcsim/cli/shell_dos.h"
#include "pcsim/machine.h"

namespace pcsim::cli {

class ShellHost {
public:
    virtual ~ShellHost() = default;
    // Runs the program until it ends, stays resident or fails.
    virtual RunResult RunProgram(Machine& m, const std::string& program, const std::string& tail,
                                 const RunOptions& options) = 0;
    // Lets time pass until a key is in the BIOS key buffer; false when pcsim
    // itself is to stop.
    virtual bool WaitForKey(Machine& m) = 0;
    // pcsim itself is to stop (Ctrl+\ in the terminal).
    virtual bool Stopped() const = 0;
    // Called between the lines of a batch file, so that the front end shows
    // what was written and takes the keys typed (a Ctrl-C lands in the key
    // buffer as Ctrl-Break). False when pcsim itself is to stop.
    virtual bool Yield(Machine& m) = 0;
    // Whether Ctrl-Break was pressed while a program ran since the last call
    // (the program may have read the key itself).
    virtual bool TakeBreak() = 0;
};

class Shell {
public:
    Shell(Machine& m, ShellHost& host);

    // Writes text to standard output, each "\n" as CR LF.
    void Write(const std::string& text);
    // Prompt, line, command, until EXIT or the host stops.
    void Interact();
    // One command line as if typed at the prompt (a batch file runs to its
    // end). False once the shell is to end (EXIT, or the host stops).
    bool Execute(const std::string& line);
    int ErrorLevel() const { return errorLevel_; }

private:
    struct Redirection {
        std::string input, output;
        bool append = false;
        bool pipe = false;  // the output is the hidden file between two commands
    };
    struct Saved {
        uint16_t handle, copy;
    };
    struct BatchFrame {
        std::string name;
        std::vector<std::string> lines;
        std::vector<std::string> args;  // %0 to %9 and beyond, for SHIFT
        size_t next = 0;
        bool echo = true;
    };

    // A line typed at the prompt; remembered for Up and Down unless asked not to.
    std::optional<std::string> ReadLine(bool remember = true);
    int CursorAt();
    void PlaceCursor(int at);
    void DrawLine(const std::string& line, size_t cursor, int* start, int* shown);
    // A line of a batch file or the prompt: redirection, then the command.
    void RunLine(const std::string& line);
    bool SplitRedirections(const std::string& line, std::string* command, Redirection* r);
    bool Redirect(const Redirection& r, std::vector<Saved>* saved);
    void PutBack(std::vector<Saved>& saved);
    void Command(const std::string& text);
    void RunProgram(const std::string& program, const std::string& tail, bool high);
    std::optional<uint16_t> CopyLeftResident(const std::vector<Mcb>& before);
    // The program or batch file DOS finds for a command name (empty: none).
    std::string FindCommand(const std::string& name);

    // Batch files.
    void RunBatch(const std::string& path, const std::string& tail, bool call);
    void BatchLine(const std::string& raw);
    std::string Expand(const std::string& line) const;
    void Goto(const std::string& label);
    void If(const std::string& rest);
    void Pause();
    bool AskTerminate();
    bool BreakTyped();
    // EXIT, pcsim stopping, or no more input to read.
    bool Ending() const { return exit_ || inputOver_ || host_.Stopped(); }
    bool Echo() const { return frames_.empty() ? echo_ : frames_.back().echo; }

    // Built-in commands (shell_builtins.cpp). Each takes the text after its name.
    bool Builtin(const std::string& name, const std::string& rest);
    void Type(const std::string& rest);
    bool ReadConsole(std::string* text, bool repeatLines);
    void ShowTyped(const std::string& text);
    void More(const std::string& rest);
    void Copy(const std::string& rest);
    bool CopyFile(const std::string& from, const std::string& to, bool append);
    void Delete(const std::string& rest);
    void Rename(const std::string& rest);
    void Directory(const std::string& rest);
    void Memory();
    void EchoCommand(const std::string& rest);
    void Version();
    void Help();
    // shell_commands.cpp: SET, PATH, PROMPT, VOL, ATTRIB, DATE, TIME, FOR, CD, MD, RD.
    bool OtherBuiltin(const std::string& name, const std::string& rest);
    std::string Variable(const std::string& name) const;
    void SetVariable(const std::string& name, const std::string& value);
    void SetCommand(const std::string& rest);
    void PathCommand(const std::string& rest);
    std::string PromptText() const;
    void Attrib(const std::string& rest);
    void Clock(bool date, const std::string& rest);
    void For(const std::string& rest);
    void ChangeDirectory(const std::string& rest);
    void MakeDirectory(const std::string& rest);
    void RemoveDirectory(const std::string& rest);

    void Message(const std::string& text);  // a line on standard error
    uint16_t ReadKey();                     // waits; 0 when the host stops

    Machine& m_;
    ShellHost& host_;
    ShellDos dos_;
    int errorLevel_ = 0;
    bool brokenByDos_ = false;  // the last program was ended by DOS for a Ctrl-Break
    bool echo_ = true;
    bool exit_ = false;
    bool inputOver_ = false;
    std::string status_;  // the prompt's report of a program's end
    std::vector<BatchFrame> frames_;
    std::vector<std::string> history_;  // the prompt's last lines, oldest first
    // SET's variables, which each program gets in its environment too.
    std::vector<std::pair<std::string, std::string>> environment_ = {
        {"COMSPEC", "C:\\COMMAND.COM"}, {"PATH", "C:\\"}, {"PROMPT", "$P$G"}};
};

// Splits text into words at blanks and tabs (and, for batch arguments, at
// the other separators of DOS: , ; =).
std::vector<std::string> ShellWords(const std::string& text, bool argumentSeparators = false);

}  // namespace pcsim::cli
