// The pcsim shell on a machine in virtual time: what a user typing the lines
// sees (handles 1 and 2) and which files are there afterwards. Redirection,
// the built-in commands and batch files, each as a table of cases.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pcsim/cli/keymap.h"
#include "pcsim/cli/shell.h"
#include "pcsim/cli/typed_run.h"
#include "platform/dos_psp.h"
#include "tests/pcsim/fixture.h"

namespace pcsim::test {
namespace {

// Programs run in virtual time with the keys typed as they wait; the shell's
// own waits (PAUSE, questions) take the next key too. No key left: stop.
class TestHost : public cli::ShellHost {
public:
    // One queue of BIOS key codes for the whole session: a program waiting for input and the
    // shell's own questions both take from it in order. A case must therefore list its keys in the
    // order in which the waits come.
    std::vector<uint16_t> keys;
    // Index of the first key not yet typed. It stays where it is between commands, so a test can
    // read it to see how many keys were used.
    size_t next = 0;
    bool stopped = false;

    // Passing the address of next lets the run move the shared index on, so keys a program used
    // are not typed again at the shell's next question. A program left waiting with no key
    // remaining is reported as a failure, but the result still goes back to the shell.
    RunResult RunProgram(Machine& m, const std::string& program, const std::string& tail,
                         const RunOptions& options) override {
        RunResult r = cli::RunTypingKeys(m, program, tail, options, keys, &next);
        EXPECT_NE(r.stop, Stop::WaitingForInput) << program << tail << " still waits for a key";
        return r;
    }
    bool WaitForKey(Machine& m) override {
        // INT 16h with AH=01h looks for a key without removing it and sets ZF when there is none.
        // A key already in the BIOS buffer thus comes before the next one of the list.
        if (!(m.Interrupt(0x16, Regs{0x0100}).flags & kZF)) return true;
        if (next < keys.size()) {
            m.PressKey(keys[next++]);
            return true;
        }
        // With the list used up there is nothing to wait for, so the session is marked as stopped.
        // Tests that call Interact rely on this to get control back.
        stopped = true;
        return false;
    }
    bool Stopped() const override { return stopped; }

    // Batch lines: Ctrl-Break pressed before every breakEvery-th one, and a
    // batch file that never ends stops the test instead of hanging it.
    size_t breakEvery = 0;
    // Here lines counts only while breakEvery is set, yields counts each call. Neither is reset
    // between commands, so both run over the whole session.
    size_t lines = 0, yields = 0;
    bool Yield(Machine& m) override {
        // The test for zero comes first and keeps the remainder from dividing by zero. With
        // breakEvery at 5, the break is pressed at calls 5, 10, 15 and so on, before the batch
        // line concerned runs.
        if (breakEvery && ++lines % breakEvery == 0) {
            m.PressCtrlBreak();
            m.ServeInterrupts();
        }
        // The limit covers the session as a whole, not one batch file. Returning false from here
        // on is what ends an endless GOTO loop after the failure has been recorded.
        if (++yields > 100000) {
            ADD_FAILURE() << "the batch file did not end";
            stopped = true;
        }
        return !stopped;
    }
    // The host reports no break of its own: the breaks in these tests reach the shell through the
    // machine, from PressCtrlBreak or from the key code 0x0000 in the list.
    bool TakeBreak() override { return false; }
};

// Removes every CR, so expected screen text can be written with plain \n. File contents are
// compared without this step and must spell out \r\n.
std::string WithoutCr(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

// The shell is built from the machine and the host, and members are constructed in the order of
// declaration, so m and host have to stay above it.
struct Session {
    Machine m;
    TestHost host;
    cli::Shell shell{m, host};

    // These two files are on C: in every session. They show up in DIR listings and counts, and DEL
    // *.* removes them as well.
    Session() {
        m.PutHostFile("SHOWARGS.EXE", SHOWARGS_EXE);
        m.PutHostFile("READLINE.COM", Fixture("readline"));
    }
    // The lines as typed at the prompt; what the user saw, without CRs.
    std::string Type(const std::vector<std::string>& lines) {
        // Drops whatever was written before, so the result holds the output of these lines alone.
        m.TakeOutput();
        // When Execute returns false the session is over, and the lines left are not typed.
        for (const std::string& line : lines)
            if (!shell.Execute(line)) break;
        return WithoutCr(m.TakeOutput());
    }
};

using Files = std::vector<std::pair<std::string, std::optional<std::string>>>;

// One row of a table. The rows are filled by position, and the last three fields have defaults: a
// case that needs breakEvery must still give keys and onScreen, if only as {}.
struct Case {
    const char* what;
    // Entries are made in the order listed, so a directory goes before the files in it, as TOOLS
    // before TOOLS\HI.BAT.
    Files before;                     // put on C: first (nullopt: a directory)
    std::vector<std::string> lines;   // typed at the prompt
    std::string seen;                 // handles 1 and 2, CR removed
    Files after;                      // files afterwards (nullopt: not there)
    std::vector<uint16_t> keys = {};  // typed when something waits
    std::string onScreen = {};        // a line of the screen holds it
    size_t breakEvery = 0;            // Ctrl-Break before every n-th batch line
};

// Plays each case in a new Session, so files, variables, the ECHO state and resident programs of
// one case cannot reach the next. The checks are EXPECTs: a wrong output still lets the files be
// compared, and the remaining cases still run.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        for (const auto& [name, bytes] : c.before) {
            if (bytes) s.m.PutFile(name, *bytes);
            else std::filesystem::create_directory(s.m.DriveDirectory() / name);
        }
        s.host.keys = c.keys;
        s.host.breakEvery = c.breakEvery;
        EXPECT_EQ(s.Type(c.lines), c.seen);
        // Looks at the screen itself, for text that does not pass through the captured handles.
        // ECHO seen > CON, for example, expects an empty captured output and the word on a row of
        // the screen.
        if (!c.onScreen.empty()) {
            bool shown = false;
            for (const std::string& row : s.m.ScreenText()) shown = shown || row.find(c.onScreen) != std::string::npos;
            EXPECT_TRUE(shown) << c.onScreen;
        }
        // Both sides are optionals, so nullopt matches only a file that is not there. An empty
        // file is something else: NEW\E.TXT with "" has to exist with no bytes in it.
        for (const auto& [name, bytes] : c.after) EXPECT_EQ(s.m.ReadFile(name), bytes) << name;
    }
}

const std::string kArgs7 = "argc=2\nargv[1]=<7>\npath=C:\\SHOWARGS.EXE\n";

// SHOWARGS prints its arguments and ends with the number it was given as exit code, which tells
// the program's output, sent to the file, from the shell's status line, which stays on the screen.
// READLINE prints what it read, then a bar and the count of bytes in hex.
TEST(Shell, Redirection) {
    // READLINE's counts include CR and LF. The input "typed line" has 10 bytes, hence |0A, and
    // "x\r\n" has 3, hence |03. The output of SHOWARGS 7 is 8 + 13 + 22 = 43 bytes, hence |2B. In
    // the pipe of two programs both status lines come after the second program's output, so the
    // first one's status does not get into the pipe.
    RunCases({
        {"> with blanks: the program's output in the file, the status on the screen",
         {},
         {"SHOWARGS 7 > OUT.TXT"},
         "\n[exited, exit code 7]\n",
         {{"OUT.TXT", "argc=2\r\nargv[1]=<7>\r\npath=C:\\SHOWARGS.EXE\r\n"}}},
        {"> without blanks, in the middle of the line",
         {},
         {"SHOWARGS>OUT.TXT 7"},
         "\n[exited, exit code 7]\n",
         {{"OUT.TXT", "argc=2\r\nargv[1]=<7>\r\npath=C:\\SHOWARGS.EXE\r\n"}}},
        {"> replaces, >> adds",
         {{"OUT.TXT", "old\r\n"}},
         {"ECHO one> OUT.TXT", "ECHO two >>OUT.TXT", "ECHO three >> NEW.TXT"},
         "",
         {{"OUT.TXT", "one\r\ntwo\r\n"}, {"NEW.TXT", "three\r\n"}}},
        {"the handles are put back after the command",
         {},
         {"ECHO hidden > OUT.TXT", "ECHO shown"},
         "shown\n",
         {{"OUT.TXT", "hidden\r\n"}}},
        {"< FILE is the program's standard input",
         {{"IN.TXT", "typed line"}},
         {"READLINE < IN.TXT > OUT.TXT"},
         "\n[exited, exit code 0]\n",
         {{"OUT.TXT", "typed line|0A"}}},
        {"devices: > NUL drops, > CON shows",
         {},
         {"ECHO gone > NUL", "TYPE NUL", "ECHO seen > CON"},
         "",
         {{"NUL.TXT", std::nullopt}},
         {},
         "seen"},
        {"a missing input runs nothing",
         {},
         {"SHOWARGS 3 < NONE.TXT > OUT.TXT"},
         "File not found\n",
         {{"OUT.TXT", std::nullopt}}},
        {"an output that cannot be made runs nothing",
         {{"SUB", std::nullopt}},
         {"SHOWARGS 3 > NODIR\\OUT.TXT", "ECHO x > SUB", "SHOWARGS 3 >"},
         "File creation error\nFile creation error\nSyntax error\n",
         {}},
        {"a pipe: one program's output is the next one's input; the file between them goes",
         {},
         {"SHOWARGS 7 | READLINE", "ECHO x | READLINE > OUT.TXT", "ECHO |"},
         "argc=2\nargv[1]=<7>\npath=C:\\SHOWARGS.EXE\n|2B\n[exited, exit code 7]\n\n[exited, exit code 0]\n"
         "\n[exited, exit code 0]\nSyntax error\n",
         {{"OUT.TXT", "x\r\n|03"}, {"PIPE1.$$$", std::nullopt}}},
    });
}

// Error messages are part of the expected output, in the order of the typed lines, so a command
// that fails must not keep the following ones from running.
TEST(Shell, Builtins) {
    const std::string text = "line one\r\nline two\r\n";
    // DEL *.* is typed twice: the first question gets n and keeps the files, the second gets y and
    // empties the directory, SHOWARGS.EXE included. In the COPY CON case one key list serves three
    // commands: the first part becomes T.BAT, whose Ctrl-Z is stored as the last byte, the next is
    // the line "seen" ended by F6 and Enter, and the last is a single a followed by Ctrl-Break, so
    // U.TXT is not made.
    RunCases({
        {"TYPE: the bytes up to Ctrl+Z; its errors",
         {{"A.TXT", text + "\x1A"
                           "after"}},
         {"TYPE A.TXT", "type", "TYPE NONE.TXT", "TYPE A.TXT B.TXT"},
         "line one\nline two\nRequired parameter missing\nFile not found - NONE.TXT\nToo many parameters - B.TXT\n",
         {}},
        {"COPY: a copy; onto itself; a missing file; into a directory",
         {{"A.TXT", text}, {"SUB", std::nullopt}},
         {"COPY A.TXT B.TXT", "COPY A.TXT a.txt", "COPY NONE.TXT C.TXT", "COPY A.TXT SUB", "COPY"},
         "        1 file(s) copied\nFile cannot be copied onto itself\n        0 file(s) copied\n"
         "File not found - NONE.TXT\n        0 file(s) copied\n        1 file(s) copied\n"
         "Required parameter missing\n",
         {{"B.TXT", text}, {"A.TXT", text}, {"C.TXT", std::nullopt}, {"SUB\\A.TXT", text}}},
        {"DEL and ERASE: one file, a pattern, a missing one, *.* after a question",
         {{"A.TXT", "a"}, {"B.LOG", "b"}, {"C.LOG", "c"}, {"D.DAT", "d"}},
         {"DEL A.TXT", "ERASE *.LOG", "DEL A.TXT", "DEL", "DEL *.*", "DEL *.*"},
         "File not found\nRequired parameter missing\n"
         "All files in directory will be deleted!\nAre you sure (Y/N)?N\n"
         "All files in directory will be deleted!\nAre you sure (Y/N)?Y\n",
         {{"A.TXT", std::nullopt},
          {"B.LOG", std::nullopt},
          {"C.LOG", std::nullopt},
          {"D.DAT", std::nullopt},
          {"SHOWARGS.EXE", std::nullopt}},
         {0x316E, 0x1579}},
        {"REN: renamed; onto an existing name; a missing file",
         {{"A.TXT", "a"}, {"B.TXT", "b"}},
         {"REN A.TXT C.TXT", "REN C.TXT B.TXT", "REN NONE.TXT D.TXT", "REN A.TXT"},
         "Duplicate file name or file not found\nDuplicate file name or file not found\n"
         "Required parameter missing\n",
         {{"A.TXT", std::nullopt}, {"C.TXT", "a"}, {"B.TXT", "b"}}},
        {"COPY CON and TYPE CON: lines up to Ctrl-Z or F6 and Enter; Ctrl-Break leaves no file",
         {},
         {"COPY CON T.BAT", "TYPE CON", "COPY CON U.TXT"},
         "        1 file(s) copied\nseen\n",
         {{"T.BAT", "@ECHO hi\r\nab\r\n\x1A"}, {"U.TXT", std::nullopt}},
         {0x2240, 0x1245, 0x2E43, 0x2348, 0x184F, 0x3920, 0x2368, 0x1769, 0x1C0D, 0x1E61, 0x3062, 0x1C0D,
          0x2C1A, 0x1C0D, 0x1F73, 0x1265, 0x1265, 0x316E, 0x1C0D, 0x4000, 0x1C0D, 0x1E61, 0x0000},
         "^Z"},
        {"ECHO and VER",
         {},
         {"ECHO hello  world", "ECHO", "ECHO.", "ECHO OFF", "ECHO", "ECHO ON", "VER"},
         "hello  world\nECHO is on\n\nECHO is off\n\npcsim DOS Version 5.00\n",
         {}},
        {"unknown commands and drives",
         {{"NOTES.TXT", "x"}},
         {"NOSUCH", "NOTES.TXT", "NOTES", "A:", "C:"},
         "Bad command or file name\nBad command or file name\nBad command or file name\n"
         "Invalid drive\n",
         {}},
        {"a switch right after the name",
         {},
         {"SHOWARGS/x"},
         "argc=2\nargv[1]=</x>\npath=C:\\SHOWARGS.EXE\n\n[exited, exit code 0]\n",
         {}},
    });
}

// The screen's rows that are no prompt line: what the commands wrote.
std::string Ran(const Machine& m) {
    // Reads the screen because the prompt's typing and the commands' output meet there. Only rows
    // still on the screen count, and output that itself starts with C:\> or pcsim would be left
    // out, so the cases avoid such text.
    std::string ran;
    for (const std::string& row : m.ScreenText()) {
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
        // an empty string and is skipped below.
        const std::string text = row.substr(0, row.find_last_not_of(' ') + 1);
        if (!text.empty() && text.rfind("C:\\>", 0) != 0 && text.rfind("pcsim", 0) != 0) ran += text + "\n";
    }
    return ran;
}

// Keys typed at the prompt: what ran, seen on the screen.
TEST(Shell, ThePromptEditsTheLine) {
    // The codes deliberately have both kinds of low byte, 00h as in kLeft and kDown and E0h as in
    // kRight and kUp, so the prompt has to know the editing keys in either form.
    constexpr uint16_t kLeft = 0x4B00, kRight = 0x4DE0, kHome = 0x47E0, kEnd = 0x4FE0, kDel = 0x53E0, kIns = 0x5200,
                       kUp = 0x48E0, kDown = 0x5000, kF1 = 0x3B00, kF3 = 0x3D00, kEsc = 0x011B, kBack = 0x0E08,
                       kEnter = 0x1C0D;
    // Turns plain text into key codes. The cast to uint8_t keeps a character above 127 from
    // becoming a negative number on the way.
    auto typed = [](const std::string& text) {
        std::vector<uint16_t> keys;
        for (char c : text) keys.push_back(cli::CharacterKey(uint8_t(c), false));
        return keys;
    };
    struct PromptCase {
        const char* what;
        // Held in groups so that typed text and single editing keys can be mixed in one case. They
        // are strung together before the prompt starts.
        std::vector<std::vector<uint16_t>> keys;  // joined
        std::string ran;                          // the output of the commands, prompts left out
    };
    // Some traces: after "ECHO abcd" two Lefts stand on c, Backspace takes b, Del takes c, and
    // "ad" is left. With "ECHO one" as the last line, typing ECHO and pressing F1 twice copies the
    // blank and the o from the same columns, and x makes it "ECHO ox". In the Up and Down case the
    // third command adds 1 to the history, so it holds 1, 2, 1; two Ups reach 2 and Down goes back
    // to 1.
    const std::vector<PromptCase> cases = {
        {"Left, then typing inserts", {typed("ECHO VR"), {kLeft}, typed("E"), {kEnter}}, "VER\n"},
        {"Ins switches to overwriting; Home, End, Right",
         {typed("ECHO abc"),
          {kHome, kRight, kRight, kRight, kRight, kRight, kRight, kIns},
          typed("X"),
          {kEnd},
          typed("d"),
          {kEnter}},
         "aXcd\n"},
        {"Backspace and Del", {typed("ECHO abcd"), {kLeft, kLeft, kBack, kDel}, {kEnter}}, "ad\n"},
        {"Esc clears the line", {typed("ECHO wrong"), {kEsc}, typed("ECHO right"), {kEnter}}, "right\n"},
        {"F3 and F1 from the last line",
         {typed("ECHO one"), {kEnter, kF3, kEnter}, typed("ECHO"), {kF1, kF1}, typed("x"), {kEnter}},
         "one\none\nox\n"},
        {"Up and Down go through the last lines",
         {typed("ECHO 1"), {kEnter}, typed("ECHO 2"), {kEnter, kUp, kUp, kEnter, kUp, kUp, kDown, kEnter}},
         "1\n2\n1\n1\n"},
        {"Tab is typed", {typed("ECHO a\tb"), {kEnter}}, "a\tb\n"},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        for (const auto& keys : c.keys) s.host.keys.insert(s.host.keys.end(), keys.begin(), keys.end());
        s.shell.Interact();  // until the keys run out
        EXPECT_EQ(Ran(s.m), c.ran);
    }
    // The history holds 20 lines.
    Session s;
    for (int i = 1; i <= 25; i++) {
        std::vector<uint16_t> keys = typed("ECHO " + std::to_string(i));
        s.host.keys.insert(s.host.keys.end(), keys.begin(), keys.end());
        s.host.keys.push_back(kEnter);
    }
    // More Ups than there are lines: the extra ones must stay on the oldest line kept. That is 25
    // - 20 + 1 = 6, so Enter runs ECHO 6.
    s.host.keys.insert(s.host.keys.end(), 25, kUp);
    s.host.keys.push_back(kEnter);
    s.shell.Interact();
    const std::string ran = Ran(s.m);
    // Compares just the last six characters, since the outputs of the first commands have scrolled
    // off the screen by then.
    EXPECT_EQ(ran.substr(ran.size() - 6), "\n25\n6\n") << ran;
}

TEST(Shell, WildcardsInCopyAndRename) {
    // A copy by pattern shows each source name, unlike the copy of a single named file. The count
    // is of files made, not read: A.TXT and B.TXT joined into ALL.DAT give 1, and the contents
    // "ab" fix the order in which they are joined. A ? in the new name keeps the character at that
    // place, so NOTE1.DAT becomes MEMO1.DAT.
    RunCases({
        {"COPY *.TXT *.BAK and into a directory: each name, then the count",
         {{"A.TXT", "a"}, {"B.TXT", "b"}, {"SUB", std::nullopt}},
         {"COPY *.TXT *.BAK", "COPY *.TXT SUB", "COPY *.NONE X"},
         "A.TXT\nB.TXT\n        2 file(s) copied\nA.TXT\nB.TXT\n        2 file(s) copied\n"
         "File not found - *.NONE\n        0 file(s) copied\n",
         {{"A.BAK", "a"}, {"B.BAK", "b"}, {"SUB\\A.TXT", "a"}, {"SUB\\B.TXT", "b"}}},
        {"COPY of several files into one name joins them",
         {{"A.TXT", "a"}, {"B.TXT", "b"}},
         {"COPY *.TXT ALL.DAT"},
         "A.TXT\nB.TXT\n        1 file(s) copied\n",
         {{"ALL.DAT", "ab"}}},
        {"REN *.TXT *.OLD and with ?",
         {{"A.TXT", "a"}, {"B.TXT", "b"}, {"NOTE1.DAT", "1"}},
         {"REN *.TXT *.OLD", "REN NOTE?.DAT MEMO?.DAT", "REN *.NONE *.X"},
         "Duplicate file name or file not found\n",
         {{"A.OLD", "a"}, {"B.OLD", "b"}, {"A.TXT", std::nullopt}, {"MEMO1.DAT", "1"}}},
    });
}

// DIR as DOS lists: a header, one line per entry with its date and time,
// the count, the bytes and the free bytes; its switches.
TEST(Shell, DirectoryListing) {
    Session s;
    s.m.PutFile("A.TXT", "abc");
    s.m.PutFile("HIDDEN.TXT", "h");
    // Attribute 02h is the DOS hidden bit. The file must be missing from DIR and DIR /B, and from
    // the count, but appear with /A.
    s.m.SetAttributes("HIDDEN.TXT", 0x02);
    std::filesystem::create_directory(s.m.DriveDirectory() / "SUB");
    // The times depend on when the test runs, so only their form is checked: two blanks after the
    // date, then an hour padded with a blank on a 12-hour clock, as in "01-31-99   9:05a".
    const std::string date = "[01][0-9]-[0-3][0-9]-[0-9][0-9]  [ 1][0-9]:[0-5][0-9][ap]";
    struct Listing {
        const char* line;
        std::string pattern;  // the whole output, as a regular expression
    };
    // The 4 files counted are A.TXT, the two programs of the session and the directory SUB. The
    // sizes of the programs and the free bytes are left open because they are not fixed by this
    // test. Where a pattern skips text it uses (.|\n)*, since a dot alone does not match a line
    // end.
    const std::vector<Listing> listings = {
        {"DIR",
         " Volume in drive C has no label\n Directory of C:\\\\\n\n"
         "A        TXT         3 " +
             date +
             "\n"
             "READLINE COM +[0-9]+ " +
             date + "\nSHOWARGS EXE +[0-9]+ " + date +
             "\n"
             "SUB          <DIR>     " +
             date +
             "\n"
             "        4 file\\(s\\) +[0-9]+ bytes\n +[0-9]+ bytes free\n"},
        {"DIR /B", "A.TXT\nREADLINE.COM\nSHOWARGS.EXE\nSUB\n"},
        {"DIR/A/B", "A.TXT\nHIDDEN.TXT\nREADLINE.COM\nSHOWARGS.EXE\nSUB\n"},
        {"DIR /W", "(.|\n)*\nA.TXT +READLINE.COM +SHOWARGS.EXE +\\[SUB\\]\n +4 file(.|\n)*"},
        {"DIR *.TXT /B", "A.TXT\n"},
        {"DIR SUB", "(.|\n)* Directory of C:\\\\SUB\n(.|\n)*"},
        {"DIR /X", "Invalid switch - /X\n"},
        {"DIR NONE.TXT", "(.|\n)*File not found\n"},
    };
    // All listings share one session, which works because none of these commands changes the
    // files. The match is against the whole output, so an extra line fails as well.
    for (const Listing& l : listings) {
        SCOPED_TRACE(l.line);
        const std::string seen = s.Type({l.line});
        EXPECT_TRUE(std::regex_match(seen, std::regex(l.pattern))) << seen;
    }
    // A pipe's file between two commands is not listed.
    EXPECT_EQ(s.Type({"DIR /B | READLINE"}).find("PIPE"), std::string::npos);
    // DIR /P waits after each screen.
    for (int i = 0; i < 30; i++) s.m.PutFile("F" + std::to_string(i) + ".TXT", "x");
    // One key for one pause. The list now has 34 entries plus header and totals, which is more
    // than one screen but less than two.
    s.host.keys = {0x3920};
    const std::string paged = s.Type({"DIR /P"});
    EXPECT_NE(paged.find("\nPress any key to continue . . .\n"), std::string::npos) << paged;
    // No earlier command in this session took a key, so 1 means that DIR /P paused exactly once.
    EXPECT_EQ(s.host.next, 1u);
}

// Much of what is tested here is state kept by the shell between lines, so the order of the lines
// in each case matters: every SET, PATH or PROMPT without arguments shows or resets what the lines
// before it left.
TEST(Shell, EnvironmentFoldersAttributesAndFor) {
    // SET turns the name to capitals but keeps the value as typed, while PATH puts its folders in
    // capitals too. A variable that is not set expands to nothing, hence [] for %NONE%. In the FOR
    // case the files hold "a" and "b" without a line end, so TYPE writes them side by side and the
    // next command's message follows directly: "abSyntax error". A batch file needs %%F where the
    // prompt takes %X.
    RunCases({
        {"SET lists, sets and removes; %NAME% in a batch file; PATH",
         {{"V.BAT", "@ECHO [%GREETING%] [%NONE%]\r\n"}},
         {"SET greeting=hello there", "SET", "V", "SET GREETING=", "V", "PATH", "PATH sub;c:\\tools", "PATH", "PATH ;",
          "PATH", "SET x"},
         "COMSPEC=C:\\COMMAND.COM\nPATH=C:\\\nPROMPT=$P$G\nGREETING=hello there\n[hello there] []\n[] []\n"
         "PATH=C:\\\nPATH=SUB;C:\\TOOLS\nNo Path\nSyntax error\n",
         {}},
        {"PATH finds programs in its folders",
         {{"TOOLS", std::nullopt}, {"TOOLS\\HI.BAT", "@ECHO hi from tools\r\n"}},
         {"HI", "PATH TOOLS", "HI"},
         "Bad command or file name\nhi from tools\n",
         {}},
        {"MD, RD and CD",
         {{"FULL", std::nullopt}, {"FULL\\A.TXT", "a"}},
         {"MD NEW", "MD NEW", "COPY NUL NEW\\E.TXT", "RD FULL", "RD NONE", "MD", "CD", "CD NONE", "RD NEW\\E.TXT"},
         "Unable to create directory\n        1 file(s) copied\nInvalid path, not directory,\nor directory not empty\n"
         "Invalid path, not directory,\nor directory not empty\nRequired parameter missing\nC:\\\nInvalid directory\n"
         "Invalid path, not directory,\nor directory not empty\n",
         {{"NEW\\E.TXT", ""}, {"FULL\\A.TXT", "a"}}},
        {"ATTRIB shows and changes the attributes",
         {{"A.TXT", "a"}},
         {"ATTRIB +R +H A.TXT", "ATTRIB A.TXT", "ATTRIB -H A.TXT", "ATTRIB A.TXT", "ATTRIB +X A.TXT", "ATTRIB NONE"},
         "A  HR     C:\\A.TXT\nA   R     C:\\A.TXT\nInvalid switch - +X\nFile not found - NONE\n",
         {}},
        {"FOR over words and wildcards, at the prompt and in a batch file",
         {{"A.TXT", "a"}, {"B.TXT", "b"}, {"F.BAT", "@FOR %%F IN (*.TXT) DO TYPE %%F\r\n"}},
         {"FOR %X IN (one two) DO ECHO [%X]", "F", "FOR %X IN one DO ECHO x"},
         "[one]\n[two]\nabSyntax error\n",
         {}},
        {"VOL, PROMPT",
         {},
         {"VOL", "VOL A:", "PROMPT $N$G$$", "SET", "PROMPT", "SET"},
         " Volume in drive C has no label\nInvalid drive\nCOMSPEC=C:\\COMMAND.COM\nPATH=C:\\\nPROMPT=$N$G$$\n"
         "COMSPEC=C:\\COMMAND.COM\nPATH=C:\\\nPROMPT=$P$G\n",
         {}},
    });
    // The prompt as PROMPT sets it.
    Session s;
    s.Type({"PROMPT [$P]$G"});
    // With no keys Interact shows the prompt once, finds nothing to read and returns, which is all
    // this check needs.
    s.host.keys = {};
    s.shell.Interact();
    bool shown = false;
    for (const std::string& row : s.m.ScreenText()) shown = shown || row.rfind("[C:\\]>", 0) == 0;
    EXPECT_TRUE(shown);
}

// A program's environment holds SET's variables: read from the block a
// resident program keeps.
TEST(Shell, ProgramsGetTheVariables) {
    // A program that ends gives its memory back, so a resident one is used: its environment block
    // is still in memory when the command is over.
    Session s;
    s.m.PutHostFile("TSR.COM", Fixture("tsr"));
    // PATH ; takes the variable away, so the block expected below goes straight from COMSPEC to
    // PROMPT.
    s.Type({"SET GREETING=hi", "PATH ;", "TSR"});
    uint16_t psp = 0;
    // The owner field of a memory block is the segment of the PSP it belongs to, which is how the
    // program is found after it went resident.
    for (const Mcb& b : s.m.Mcbs())
        if (b.name == "TSR") psp = b.owner;
    // Stops here if the program is not in memory, as the reads below would otherwise take their
    // data from segment 0.
    ASSERT_NE(psp, 0);
    const uint16_t env = s.m.PeekWord(psp, PSP_ENVIRONMENT);
    std::string block;
    // Each variable ends in a zero byte and the list in one more, so two zeros in a row mark the
    // end. The limit of 200 bytes keeps the loop finite if that mark never comes.
    while (block.size() < 200 && (block.size() < 2 || block.substr(block.size() - 2) != std::string(2, '\0')))
        block += char(s.m.PeekByte(env, uint16_t(block.size())));
    // The length is given because the text has zero bytes in it and would otherwise be cut at the
    // first one. It is 23 + 12 + 12 bytes for the three variables with their zeros, plus the
    // closing zero: 48.
    EXPECT_EQ(block, std::string("COMSPEC=C:\\COMMAND.COM\0PROMPT=$P$G\0GREETING=hi\0\0", 48));
}

TEST(Shell, DateAndTimeShowTheHostsClock) {
    Session s;
    // One Enter for each question, leaving date and time as they are. DATE with an argument asks
    // nothing and needs no key.
    s.host.keys = {0x1C0D, 0x1C0D};
    const std::string seen = s.Type({"DATE", "TIME", "DATE 1-1-99"});
    // The values come from the host's clock, so the pattern fixes the layout and not the numbers,
    // apart from the hundredths, which are shown as 00.
    EXPECT_TRUE(std::regex_match(seen, std::regex("Current date is [A-Z][a-z]{2} [01][0-9]-[0-3][0-9]-[0-9]{4}\n"
                                                  "Enter new date \\(mm-dd-yy\\): \n"
                                                  "Current time is [ 1][0-9]:[0-5][0-9]:[0-5][0-9]\\.00[ap]\n"
                                                  "Enter new time: \n"
                                                  "Invalid date: pcsim keeps the host's date\n")))
        << seen;
}

TEST(Shell, MemShowsTheTotals) {
    Session s;
    const std::string seen = s.Type({"MEM"});
    // The total is 640 * 1024 = 655360 bytes. A search rather than a full match leaves the rest of
    // the output free to change.
    EXPECT_TRUE(std::regex_search(seen, std::regex("\n +655360 bytes total conventional memory\n +[0-9]+ bytes free, "
                                                   "the largest block [0-9]+ bytes\n")))
        << seen;
}

TEST(Shell, MoreShowsAScreenAtATime) {
    std::string text, first, rest;
    for (int i = 1; i <= 30; i++) {
        std::string line = "line " + std::to_string(i);
        text += line + "\r\n";
        (i <= 24 ? first : rest) += line + "\n";
    }
    const std::string paged = first + "-- More --\n" + rest;
    // Each of the three ways to feed MORE pauses once and uses one key. The case that writes to a
    // file has no keys at all, so a pause there would stop the session. After Ctrl-Break the last
    // six lines must not appear, and the next command still runs.
    RunCases({
        {"a file, standard input and a pipe: 24 lines, a key, the rest",
         {{"A.TXT", text}},
         {"MORE A.TXT", "MORE < A.TXT", "TYPE A.TXT | MORE"},
         paged + paged + paged,
         {},
         {0x3920, 0x3920, 0x3920}},
        {"into a file: no pauses", {{"A.TXT", text}}, {"MORE < A.TXT > B.TXT"}, "", {{"B.TXT", text}}},
        {"Ctrl-Break at the pause ends it; no input is a usage line",
         {{"A.TXT", text}},
         {"MORE A.TXT", "MORE"},
         first + "-- More --\nMORE shows a file: MORE file, MORE < file or command | MORE\n",
         {},
         {0x0000}},
    });
}

TEST(Shell, HelpNamesTheCommandsAndTheKeys) {
    Session s;
    std::string help = s.Type({"HELP"});
    for (const char* word :
         {"DIR", "TYPE", "COPY", "DEL", "REN", "ECHO", "MEM", "CLS", "VER", "LH", "EXIT", "GOTO", "IF [NOT] ERRORLEVEL",
          "CALL", "PAUSE", "> file", "Ctrl+\\ leaves pcsim", "Ctrl+C is the PC's Ctrl-Break"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // Counts line ends and finds the longest line. A line of 80 characters would fill the row of
    // an 80-column screen, so 79 is the most that surely does not wrap.
    size_t lines = 0, longest = 0;
    for (size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1, lines++)
        longest = std::max(longest, end - at);
    EXPECT_LE(lines, 23u) << "fits on the screen under the prompt";
    EXPECT_LE(longest, 79u);
}

// What these cases check beyond the output is where a batch file goes on and where it ends: after
// a syntax error it goes on, after a missing label or a batch file started without CALL it does
// not.
TEST(Shell, BatchFiles) {
    // IF ERRORLEVEL n holds for n and anything higher, so exit code 200 takes the branch for 3.
    // GOTO end finds :END, as labels ignore case. ECHO OFF in MAIN.BAT lasts only as long as the
    // file, so ECHO at the prompt says on afterwards. In the loop that writes nothing the break
    // comes every 5 lines: the first question gets n and the loop goes on, the second gets y and
    // ends it.
    RunCases({
        {"echo on: each line shown after the prompt, @ hides one, labels never",
         {{"T.BAT", "ECHO first\r\n@ECHO second\r\n:label\r\nREM a remark\r\n"}},
         {"T"},
         "\nC:\\>ECHO first\nfirst\nsecond\n\nC:\\>REM a remark\n",
         {}},
        {"ECHO OFF, %0 to %9 and %%, SHIFT",
         {{"ARGS.BAT", "@ECHO OFF\r\nECHO %0 [%1] [%2] [%9] 100%%\r\nSHIFT\r\nECHO %1\r\n"}},
         {"ARGS.BAT a,b"},
         "ARGS [a] [b] [] 100%\nb\n",
         {}},
        {"GOTO, IF ERRORLEVEL (n and higher), NOT, a missing label",
         {{"E.BAT",
           "@ECHO OFF\r\nSHOWARGS %1 > NUL\r\nIF ERRORLEVEL 3 GOTO three\r\nIF NOT ERRORLEVEL 1 ECHO zero\r\n"
           "IF ERRORLEVEL 1 ECHO one or two\r\nGOTO end\r\n:three\r\nECHO three or more\r\n:END\r\nGOTO nowhere\r\n"
           "ECHO not reached\r\n"}},
         {"E 0", "E 2", "E 3", "E 200"},
         "zero\nLabel not found\none or two\nLabel not found\nthree or more\nLabel not found\n"
         "three or more\nLabel not found\n",
         {}},
        {"IF EXIST, IF ==, syntax errors",
         {{"X.BAT",
           "@ECHO OFF\r\nIF EXIST %1 ECHO %1 is there\r\nIF NOT EXIST %1 ECHO no %1\r\n"
           "IF %1==A.TXT ECHO same\r\nIF ERRORLEVEL x ECHO bad\r\nIF EXIST\r\n"},
          {"A.TXT", "a"}},
         {"X A.TXT", "X B.TXT"},
         "A.TXT is there\nsame\nSyntax error\nSyntax error\nno B.TXT\nSyntax error\nSyntax error\n",
         {}},
        {"CALL comes back, a batch file named without CALL does not; ECHO state per file",
         {{"MAIN.BAT", "@ECHO OFF\r\nCALL SUB one\r\nECHO back\r\nSUB two\r\nECHO never\r\n"},
          {"SUB.BAT", "@ECHO sub %1\r\n"}},
         {"MAIN", "ECHO"},
         "sub one\nback\nsub two\nECHO is on\n",
         {}},
        {"PAUSE waits for a key; Ctrl-Break there asks to end the batch file",
         {{"P.BAT", "@ECHO OFF\r\nPAUSE\r\nECHO after one\r\nPAUSE\r\nECHO after two\r\n"}},
         {"P", "P"},
         "Press any key to continue . . .\nafter one\nPress any key to continue . . .\nafter two\n"
         "Press any key to continue . . .\nafter one\nPress any key to continue . . .^C\n"
         "Terminate batch job (Y/N)? Y\n",
         {},
         {0x1E61, 0x1E61, 0x1E61, 0x0000, 0x1579}},
        {"Ctrl-Break in a loop that writes nothing: asked at the next line; N goes on, Y ends it",
         {{"A.BAT", "@ECHO OFF\r\n:A\r\nGOTO A\r\n"}},
         {"A", "ECHO after"},
         "^C\nTerminate batch job (Y/N)? N\n^C\nTerminate batch job (Y/N)? Y\nafter\n",
         {},
         {0x316E, 0x1579},
         {},
         5},
        {"Ctrl-Break in a loop that runs a program each pass",
         {{"LOOP.BAT", ":LOOP\r\n@ECHO looping\r\n@SHOWARGS > NUL\r\n@GOTO LOOP\r\n"}},
         {"LOOP"},
         "looping\nlooping\n^C\nTerminate batch job (Y/N)? Y\n",
         {},
         {0x1579},
         {},
         7},
        {"CALL nested without end: a message, the shell goes on",
         {{"SELF.BAT", "@ECHO OFF\r\n:A\r\nCALL SELF.BAT\r\n"}},
         {"SELF", "ECHO after"},
         "Batch files nested too deep\nafter\n",
         {}},
        {"a batch file's own redirection and ERRORLEVEL from its programs",
         {{"R.BAT", "@SHOWARGS 5 > OUT.TXT\r\n@IF ERRORLEVEL 5 ECHO five>>OUT.TXT\r\n"}},
         {"R"},
         "",
         {{"OUT.TXT", "argc=2\r\nargv[1]=<5>\r\npath=C:\\SHOWARGS.EXE\r\nfive\r\n"}}},
    });
}

}  // namespace
}  // namespace pcsim::test

namespace pcsim::test {
namespace {

// The examples of the programs' texts, found in the texts as they are now.
struct TextExamples {
    std::vector<std::vector<std::string>> batches;  // lines with IF ERRORLEVEL among them
    std::vector<std::string> redirections;          // "PROGRAM ARGS > FILE"
};

// Goes through the text line by line and gathers neighbouring command lines into a block. Any
// other line closes the block, which is kept only if an IF ERRORLEVEL is in it. Redirections are
// looked for separately, so one line can count for both lists.
TextExamples FindExamples(const std::string& text) {
    // A command line is one indented by two blanks that starts with one of these words and has
    // something after it. A further program has to be added to both patterns to be found.
    static const std::regex commandLine("^  (VORTREL|MORVANE|KEYCODES|IF) .*");
    // Matches anywhere in a line, running text included. The file name must be in capitals with an
    // extension, so a placeholder such as "> file" is not taken for an example.
    static const std::regex redirected("(VORTREL|MORVANE|KEYCODES)( [^ >]+)* > [A-Z0-9_]+\\.[A-Z]+");
    TextExamples found;
    std::vector<std::string> block;
    // The added blank line closes a block that stands at the very end of the text; without it that
    // block would never be stored.
    std::istringstream in(text + "\n\n");
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (std::regex_search(line, match, redirected)) found.redirections.push_back(match.str());
        if (std::regex_match(line, commandLine)) {
            // The indent belongs to the text's layout, so it is cut off before the line goes into
            // a batch file.
            block.push_back(line.substr(2));
            continue;
        }
        bool batch = false;
        for (const std::string& l : block) batch = batch || l.rfind("IF ERRORLEVEL", 0) == 0;
        if (batch) found.batches.push_back(block);
        block.clear();
    }
    return found;
}

std::string DocText(const std::string& name) { return Slurp(std::string(DOC_DIR) + "/" + name); }

// A session with the three programs on C:.
struct ProgramSession : Session {
    // Runs after the constructor of Session, so SHOWARGS and READLINE are on the drive as well.
    ProgramSession() {
        m.PutHostFile("VORTREL.EXE", VORTREL_EXE);
        m.PutHostFile("MORVANE.EXE", MORVANE_EXE);
        m.PutHostFile("KEYCODES.EXE", KEYCODES_EXE);
    }
    // Goes by the name in the memory blocks, which has no extension. Asked after the command is
    // over, it tells whether a copy stayed in memory.
    bool Resident(const std::string& name) {
        for (const Mcb& b : m.Mcbs())
            if (b.name == name) return true;
        return false;
    }
};

// The example as a batch file: after it, "fell through", and at each label
// it jumps to, "reached LABEL"; and the label for each ERRORLEVEL it tests.
struct Batch {
    std::string text;
    std::vector<std::pair<int, std::string>> labels;  // highest level first, as the text tests them
    std::string keyFile;                              // the file the example names
};

// Copies the example's lines as they are, notes the jumps in them, and then adds the labels they
// jump to. Each label reports itself and leaves for ZZEND, so exactly one line is written for each
// way through the example.
Batch MakeBatch(const std::vector<std::string>& lines) {
    static const std::regex test("IF ERRORLEVEL ([0-9]+) GOTO ([A-Z0-9_]+)");
    Batch b;
    b.text = "@ECHO OFF\r\n";
    for (const std::string& line : lines) {
        b.text += line + "\r\n";
        std::smatch match;
        if (std::regex_match(line, match, test)) b.labels.emplace_back(std::stoi(match[1]), match[2]);
        std::istringstream words(line);
        // Takes the first word that ends in .KBD and has a name before it. Later ones are ignored,
        // since the example is expected to work on one file.
        for (std::string w; words >> w;)
            if (b.keyFile.empty() && w.size() > 4 && w.compare(w.size() - 4, 4, ".KBD") == 0) b.keyFile = w;
    }
    // This must come right after the example's own lines: it is reached when none of the tests
    // jumped, and its GOTO keeps it from running into the first label.
    b.text += "ECHO fell through\r\nGOTO ZZEND\r\n";
    for (const auto& [level, label] : b.labels)
        b.text += ":" + label + "\r\nECHO reached " + label + "\r\nGOTO ZZEND\r\n";
    b.text += ":ZZEND\r\n";
    return b;
}

// The last line written (the batch file's own, after the program's report).
std::string LastLine(std::string seen) {
    // Takes off the final line end first, or the search would find that one and return an empty
    // line. For "a\nb\n" the result is "b\n"; with a single line rfind gives npos, and npos + 1 is
    // 0, the start of the text.
    if (!seen.empty() && seen.back() == '\n') seen.pop_back();
    return seen.substr(seen.rfind('\n') + 1) + "\n";
}

// What the batch file should print last for a program that ends with this code.
std::string Outcome(const Batch& b, int code) {
    // Follows the batch file's own logic: the first level not above the code wins. With levels 2
    // and 1, code 2 gives the first label, code 1 the second and code 0 falls through. It depends
    // on the levels being listed from high to low.
    for (const auto& [level, label] : b.labels)
        if (code >= level) return "reached " + label + "\n";
    return "fell through\n";
}

TEST(ShellTexts, RedirectionExamplesWriteWhatTheProgramShows) {
    size_t examples = 0;
    for (const char* doc : {"vortrel.txt", "keycodes.txt"}) {
        for (const std::string& example : FindExamples(DocText(doc)).redirections) {
            SCOPED_TRACE(example);
            examples++;
            ProgramSession s;
            s.Type({example});
            // Splits the example at the redirection. For "VORTREL /S > OUT.TXT" the file is
            // OUT.TXT and the command "VORTREL /S".
            std::string file = example.substr(example.find("> ") + 2);
            std::string command = example.substr(0, example.find(" >"));
            std::optional<std::string> written = s.m.ReadFile(file);
            ASSERT_TRUE(written);
            // The same command without the redirection, on a fresh machine.
            std::string program = command.substr(0, command.find(' '));
            const char* exe = program == "VORTREL" ? VORTREL_EXE : program == "MORVANE" ? MORVANE_EXE : KEYCODES_EXE;
            // The rest of the command keeps its leading blank, as a DOS command tail has it.
            // Without arguments the rest is empty.
            ProgramResult plain = RunProgram(exe, command.substr(program.size()));
            // Guards the comparison below: two empty outputs would be equal and prove nothing.
            EXPECT_FALSE(written->empty());
            EXPECT_EQ(*written, plain.output);
        }
    }
    // If the texts or the search pattern change so that no example is found, the loops run zero
    // times; this keeps the test from passing then.
    EXPECT_GE(examples, 2u);
}

TEST(ShellTexts, TheStatusLineSaysWhereACopyStaysResident) {
    ProgramSession s;
    s.m.PutHostFile("SAMPLE.KBD", SAMPLE_KBD);
    s.m.PutHostFile("TSR.COM", Fixture("tsr"));
    // Into upper memory by itself: the program ends, its copy stays.
    const std::string seen = s.Type({"VORTREL SAMPLE.KBD"});
    std::smatch found;
    // An ASSERT because the segment captured here is used as a number below.
    ASSERT_TRUE(std::regex_search(seen, found,
                                  std::regex("\n\\[exited, exit code 0; a copy stays resident at "
                                             "([0-9A-F]{4})\\]\n$")))
        << seen;
    bool listed = false;
    // Segment and name must belong to the same memory block, so the address in the status line is
    // shown to be the copy's and not just some resident block's.
    for (const Mcb& b : s.m.Mcbs())
        listed = listed || (b.owner == std::stoi(found[1], nullptr, 16) && b.name == "VORTREL");
    EXPECT_TRUE(listed);
    // A program that stays itself, one that leaves nothing, and the copy
    // already there before.
    EXPECT_EQ(s.Type({"TSR", "SHOWARGS", "VORTREL /S > NUL"}),
              "\n[resident, exit code 0]\nargc=1\npath=C:\\SHOWARGS.EXE\n\n[exited, exit code 0]\n"
              "\n[exited, exit code 0]\n");
}

TEST(ShellTexts, VortrelBatchExampleTakesEachExitCode) {
    std::vector<std::vector<std::string>> batches = FindExamples(DocText("vortrel.txt")).batches;
    // Exactly one block, since the test takes the first and a second example would go untested.
    ASSERT_EQ(batches.size(), 1u);
    Batch b = MakeBatch(batches[0]);
    ASSERT_FALSE(b.keyFile.empty());
    std::string sample = Slurp(SAMPLE_KBD);
    ASSERT_EQ(sample.size(), 212u);
    // /C: 0 taken as it is, 1 a bad name (no such file), 2 findings (a size
    // other than 212 bytes).
    struct Scenario {
        const char* what;
        std::optional<std::string> keyFile;
        int code;
    };
    // The exit code follows from the state of the key file alone. The short file has 100 bytes
    // instead of 212, which counts as findings and not as a bad name.
    for (const Scenario& sc : {Scenario{"a good key file", sample, 0}, Scenario{"no such file", std::nullopt, 1},
                               Scenario{"a short file", sample.substr(0, 100), 2}}) {
        SCOPED_TRACE(sc.what);
        // A new session for each scenario, otherwise the copy installed by the good file would
        // still be resident in the next two.
        ProgramSession s;
        // The file gets the name used in the example, so the example's lines run unchanged. For
        // "no such file" nothing is written.
        if (sc.keyFile) s.m.PutFile(b.keyFile, *sc.keyFile);
        s.m.PutFile("EXAMPLE.BAT", b.text);
        EXPECT_EQ(LastLine(s.Type({"EXAMPLE"})), Outcome(b, sc.code));
        // Only the good file goes on to the install.
        EXPECT_EQ(s.Resident("VORTREL"), sc.code == 0);
        // The example's last program is then the install, so this is its exit code and not that of
        // the check before it.
        if (sc.code == 0) {
            EXPECT_EQ(s.shell.ErrorLevel(), 0);
        }
    }
}

TEST(ShellTexts, MorvaneBatchExampleTakesEachExitCode) {
    std::vector<std::vector<std::string>> batches = FindExamples(DocText("morvane.txt")).batches;
    ASSERT_EQ(batches.size(), 1u);
    Batch b = MakeBatch(batches[0]);
    ASSERT_FALSE(b.keyFile.empty());
    {
        SCOPED_TRACE("saved: a description, Enter, F10, Enter");
        ProgramSession s;
        s.m.PutFile("EXAMPLE.BAT", b.text);
        // The keys, in order: x as the description, Enter, F10 and Enter again.
        s.host.keys = {0x2D78, 0x1C0D, 0x4400, 0x1C0D};
        EXPECT_EQ(LastLine(s.Type({"EXAMPLE"})), Outcome(b, 0));
        // A file that was not written counts as empty here, so the check fails with size 0 instead
        // of throwing.
        EXPECT_EQ(s.m.ReadFile(b.keyFile).value_or("").size(), 212u);
    }
    {
        SCOPED_TRACE("the name of a directory: invalid");
        ProgramSession s;
        // A directory that already has the key file's name makes the name unusable. No keys are
        // given, so the program has to end by itself; if it waited for one, the host would record
        // a failure.
        std::filesystem::create_directory(s.m.DriveDirectory() / b.keyFile);
        s.m.PutFile("EXAMPLE.BAT", b.text);
        EXPECT_EQ(LastLine(s.Type({"EXAMPLE"})), Outcome(b, 1));
        // Checked besides the label, which by itself would only show that the code was at least
        // the level tested.
        EXPECT_EQ(s.shell.ErrorLevel(), 1);
    }
}

}  // namespace
}  // namespace pcsim::test
