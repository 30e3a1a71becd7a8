// kbdfile as a user runs it: exit codes, what it prints, and that a text it
// refuses writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// Drives the built kbdfile program through the shell in a scratch folder and compares its exit
// code, both output streams and the files it leaves with expected values. The fixture's files are
// the channel: Put lays down inputs, Run or RunRedirected starts the program inside the folder
// with its streams tied to files there, and Get reads bytes back. A run overwrites the captured
// streams of the one before, so they are copied into a Result at once. SetUp makes the folder
// before a test and TearDown deletes it, so a test has to create the key files it needs. The
// expected messages are compared byte for byte, so a change of wording in the program has to be
// made here too.
class Kbdfile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Tests within one process share the name, one after the other.
        dir = fs::temp_directory_path() / ("kbdfile_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    struct Result {
        int exitCode;
        std::string out, err;
    };
    // Runs kbdfile with the arguments (and standard input from `input`).
    Result Run(const std::string& args, const std::string& input = "") {
        // Written even when the input is empty: the shell needs the file for its redirection, and
        // the program then meets end of file instead of waiting on the terminal.
        Put("stdin.txt", input);
        // KBDFILE is a string literal set by the build and joins its neighbours at compile time.
        // The folder and program paths stand in single quotes, so they may hold blanks but no
        // single quote; args is left unquoted for the shell to split into words.
        const std::string command =
            "cd '" + dir.string() + "' && '" KBDFILE "' " + args + " < stdin.txt > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        // std::system gives a wait status, not an exit code. Anything but a normal exit becomes
        // -1, which matches no expected code.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Get("stdout.txt"), Get("stderr.txt")};
    }
    // With standard input from a file of the test's folder.
    Result RunRedirected(const std::string& args, const std::string& inputFile) {
        const std::string command =
            "cd '" + dir.string() + "' && '" KBDFILE "' " + args + " < '" + inputFile + "' > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Get("stdout.txt"), Get("stderr.txt")};
    }
    void Put(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next command starts. An existing file is truncated first.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // A file that is missing reads as an empty string, so a test that cares about the difference
    // has to ask fs::exists.
    std::string Get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir;
};

// Laid out exactly as show prints it, since the round trip compares the bytes. Its length also
// appears in expected messages: 62 + 8 + 22 + 14 = 106 bytes, without the closing NUL.
const char SAMPLE_TEXT[] =
    "description = Sample: F1 gives F2, Shift F1 Home, Alt F12 F11\n"
    "F1 = F2\n"
    "Shift F1 = White Home\n"
    "Alt F12 = F11\n";

TEST_F(Kbdfile, MakeThenShowThenMakeGivesTheSame212Bytes) {
    ASSERT_EQ(Run("make A.KBD", SAMPLE_TEXT).exitCode, 0);
    const std::string made = Get("A.KBD");
    ASSERT_EQ(made.size(), 212u);
    const Result shown = Run("show A.KBD");
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.out, SAMPLE_TEXT);
    // The second make reads a named file where the first read standard input, so both ways of
    // giving the text must lead to the same bytes.
    Put("shown.txt", shown.out);
    ASSERT_EQ(Run("make B.KBD shown.txt").exitCode, 0);
    EXPECT_EQ(Get("B.KBD"), made);
    // The file the build ships as the sample is the same file.
    std::ifstream sample(SAMPLE_KBD, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>()), made);
}

TEST_F(Kbdfile, ARefusedTextWritesNothingAndLeavesAnOldFile) {
    // The column counts from 1: in "F1 = White Hom" the value starts at column 6. The whole of
    // standard error is compared, so the second F1 line must bring no further message.
    Result r = Run("make NEW.KBD", "description = x\nF1 = F2\nF1 = White Hom\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "<stdin>:3:6: 'White Hom' is not a key name; did you mean 'White Home'?\n");
    EXPECT_FALSE(fs::exists(dir / "NEW.KBD"));
    // The old file has 212 bytes so that make accepts it as a target and gets as far as the faulty
    // text. With another size it would be refused earlier, with exit code 1 instead of 2.
    Put("OLD.KBD", std::string(212, 'o'));
    EXPECT_EQ(Run("make OLD.KBD", "F13 = F1\n").exitCode, 2);
    EXPECT_EQ(Get("OLD.KBD"), std::string(212, 'o'));
    // The program writes under the target's name plus ".kbdfile-new" and renames that file at the
    // end; a refused text must not leave one behind.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("kbdfile-new"), std::string::npos);
}

TEST_F(Kbdfile, CheckExitCodesAsVortrelC) {
    ASSERT_EQ(Run("make GOOD.KBD", SAMPLE_TEXT).exitCode, 0);
    Result good = Run("check GOOD.KBD");
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.out,
              "212 bytes, the size of a key file.\nF1 -> F2\nShift F1 -> White Home\nAlt F12 -> F11\n"
              "The install takes this file as it is.\n");
    Put("SHORT.KBD", Get("GOOD.KBD").substr(0, 100));
    EXPECT_EQ(Run("check SHORT.KBD").exitCode, 2);
    std::string odd212 = Get("GOOD.KBD");
    // The key words follow the 48 description bytes, two bytes each with the low byte first, so
    // slot 2 lies at 48 + 2 * 2 = 52 and 53. The size stays 212, which leaves the code as the
    // reason for exit code 2.
    odd212[48 + 2 * 2] = 0x61;  // F3 (slot 2) holds 1E61
    odd212[48 + 2 * 2 + 1] = 0x1E;
    Put("ODD.KBD", odd212);
    Result odd = Run("check ODD.KBD");
    EXPECT_EQ(odd.exitCode, 2);
    EXPECT_NE(odd.out.find("F3 -> 1E61 (no key of the substitute list"), std::string::npos);
    EXPECT_EQ(Run("check MISSING.KBD").exitCode, 1);
    // A directory has to fail like a missing file. The program tests for one before opening,
    // because on Linux opening a directory for reading can succeed.
    fs::create_directory(dir / "KEYDIR");
    EXPECT_EQ(Run("check KEYDIR").exitCode, 1);
}

TEST_F(Kbdfile, DiffListsTheKeysThatDiffer) {
    ASSERT_EQ(Run("make A.KBD", SAMPLE_TEXT).exitCode, 0);
    ASSERT_EQ(Run("make B.KBD", "description = other\nF1 = Gray Up Arrow\nShift F1 = White Home\nF12 = F1\n").exitCode,
              0);
    Result same = Run("diff A.KBD A.KBD");
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "");
    Result differ = Run("diff A.KBD B.KBD");
    EXPECT_EQ(differ.exitCode, 1);
    // Lines come in slot order. Shift F1 is the same in both files and so is absent; a key that
    // one file leaves alone shows its own name on that side, as F12 does for A.KBD and Alt F12 for
    // B.KBD.
    EXPECT_EQ(differ.out,
              "description: \"Sample: F1 gives F2, Shift F1 Home, Alt F12 F11\" | \"other\"\n"
              "F1: F2 | Gray Up Arrow\n"
              "F12: F12 | F1\n"
              "Alt F12: F11 | Alt F12\n");
    // Trouble is 2 here, not the 1 that check gives for an unreadable file, because 1 already
    // means that the files differ.
    EXPECT_EQ(Run("diff A.KBD MISSING.KBD").exitCode, 2);
}

TEST_F(Kbdfile, HelpOnStandardOutputAndABadCommandLineOnStandardErrorWithExitCode2) {
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const Result r = Run(help);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("usage: kbdfile show FILE", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("kbdfile keys"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    const std::string usage = Run("--help").out;
    // These fail on the number of arguments before a file is opened, so A.KBD need not exist.
    for (const char* args : {"", "show", "show A.KBD B.KBD", "make", "diff A.KBD", "keys x", "--help x", "--version x",
                             "make A.KBD B.TXT C.TXT"}) {
        SCOPED_TRACE(args);
        const Result r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usage);
    }
}

TEST_F(Kbdfile, UnknownCommandsAreNamedAndTheVersionIsShown) {
    for (const char* args : {"bogus", "frob A.KBD", "-x"}) {
        SCOPED_TRACE(args);
        const Result r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        // Without a blank, find gives npos and substr keeps the whole text: "frob A.KBD" becomes
        // "frob", "bogus" stays as it is.
        const std::string name = std::string(args).substr(0, std::string(args).find(' '));
        EXPECT_EQ(r.err, "kbdfile: unknown command '" + name + "' (kbdfile --help lists the commands)\n");
    }
    const Result version = Run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "kbdfile 1.00\n");
    EXPECT_NE(Run("--help").out.find("kbdfile --version"), std::string::npos);
}

// Where make may write: a new name or a key file's 212 bytes; anything else
// only with --force, and never the text it reads.
TEST_F(Kbdfile, MakeReplacesOnlyKeyFilesAndNeverItsInput) {
    struct Case {
        const char* what;
        std::string args;
        const char* input;  // standard input
        int exitCode;
        const char* message;    // standard error
        const char* unchanged;  // a file that keeps its bytes ("" none)
    };
    const std::string text = SAMPLE_TEXT;
    // The sizes 106 and 6 are those of SAMPLE_TEXT and "notes\n" and change with them. The check
    // for the text itself comes before --force is looked at, which is why --force does not help
    // there. The nodir case passes the check of the target, since nothing is there, and fails when
    // the file is opened.
    const std::vector<Case> cases = {
        {"the output name forgotten: the text on the command line is not replaced", "make keys.txt", "", 1,
         "kbdfile: keys.txt is there and is no key file (106 bytes, not 212); kbdfile make --force replaces it\n",
         "keys.txt"},
        {"another text file", "make notes.txt keys.txt", "", 1,
         "kbdfile: notes.txt is there and is no key file (6 bytes, not 212); kbdfile make --force replaces it\n",
         "notes.txt"},
        {"the input as the output", "make keys.txt keys.txt", "", 1,
         "kbdfile: keys.txt is the text being read; name another file to write\n", "keys.txt"},
        {"the input as the output, --force or not", "make --force keys.txt keys.txt", "", 1,
         "kbdfile: keys.txt is the text being read; name another file to write\n", "keys.txt"},
        {"standard input as the output", "make keys.txt < keys.txt", "", 1,
         "kbdfile: keys.txt is the text being read; name another file to write\n", "keys.txt"},
        {"a directory", "make sub keys.txt", "", 1, "kbdfile: sub is a directory\n", ""},
        {"--force replaces another file", "make --force notes.txt keys.txt", "", 0, "", ""},
        {"a key file is replaced", "make OLD.KBD keys.txt", "", 0, "", ""},
        {"a new file", "make NEW.KBD keys.txt", "", 0, "", ""},
        {"a write that fails says why", "make nodir/X.KBD keys.txt", "", 1,
         "kbdfile: cannot write nodir/X.KBD: No such file or directory\n", ""},
    };
    ASSERT_EQ(Run("make SAMPLE.KBD", text).exitCode, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Laid down afresh for each case, because the successful ones turn notes.txt and OLD.KBD
        // into new key files.
        Put("keys.txt", text);
        Put("notes.txt", "notes\n");
        Put("OLD.KBD", std::string(212, 'o'));
        fs::create_directories(dir / "sub");
        const std::string before = *c.unchanged ? Get(c.unchanged) : "";
        // "< FILE" in the arguments replaces the test's own standard input.
        const size_t redirect = c.args.find(" < ");
        // "make keys.txt < keys.txt" splits at 13 into "make keys.txt" and "keys.txt". Run would
        // not do for this case: it ties standard input to stdin.txt, a different file from the
        // output, and the program recognises its input by device and inode.
        const Result r = redirect == std::string::npos
                             ? Run(c.args, c.input)
                             : RunRedirected(c.args.substr(0, redirect), c.args.substr(redirect + 3));
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.message);
        if (*c.unchanged) {
            EXPECT_EQ(Get(c.unchanged), before);
        }
        if (c.exitCode == 0) {  // make OUT keys.txt: OUT is the key file
            // The output is the last word but one, with or without --force: "make --force
            // notes.txt keys.txt" gives notes.txt. A successful case added to the table must
            // therefore name its text last.
            const std::vector<std::string> words = [&] {
                std::istringstream in(c.args);
                std::vector<std::string> w;
                for (std::string word; in >> word;) w.push_back(word);
                return w;
            }();
            EXPECT_EQ(Get(words[words.size() - 2]), Get("SAMPLE.KBD"));
        }
    }
}

// Every fault with the text's name, line and column; what check flags is
// refused in the check's words; UTF-8 descriptions both ways.
TEST_F(Kbdfile, MakeReportsEveryFaultAndConvertsTheDescription) {
    Put("bad.txt",
        "\xEF\xBB\xBF"
        "description = caf\xC3\xA9 \xE2\x82\xAC\nF1 = FFFF  # reserved\nF2 = F3 # fine\nF4 = 0000\n"
        "F5 = E000\nF6 = FFFD\nF7 = 1E61\nF8 = Hom\n");
    const Result bad = Run("make OUT.KBD bad.txt");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err,
              "bad.txt:1:21: '\xE2\x82\xAC' (U+20AC) is not in code page 437\n"
              "bad.txt:2:6: FFFF: no key of the substitute list (kbdfile keys lists them with their codes)\n"
              "bad.txt:4:6: 0000: no key of the substitute list (kbdfile keys lists them with their codes)\n"
              "bad.txt:5:6: E000: no key of the substitute list (kbdfile keys lists them with their codes)\n"
              "bad.txt:6:6: FFFD: no key of the substitute list (kbdfile keys lists them with their codes)\n"
              "bad.txt:7:6: 1E61: no key of the substitute list (kbdfile keys lists them with their codes)\n"
              "bad.txt:8:6: 'Hom' is not a key name nor a 4-digit code (kbdfile keys lists the names)\n");
    EXPECT_FALSE(fs::exists(dir / "OUT.KBD"));

    const std::string good = "description = caf\xC3\xA9 \xE2\x95\x90 # hash\nF2 = F3 # fine\n";
    Put("good.txt", "\xEF\xBB\xBF" + good);
    ASSERT_EQ(Run("make OUT.KBD good.txt").exitCode, 0);
    // The explicit length 14 keeps the closing NUL in the expected string: 13 description bytes,
    // with one byte for each of the two UTF-8 characters, then the terminator. The # belongs to
    // the description here, while after a key it starts a comment.
    EXPECT_EQ(Get("OUT.KBD").substr(0, 14), std::string("caf\x82 \xCD # hash\0", 14));
    const Result shown = Run("show OUT.KBD");
    // The comment after F3 is gone, since a key file has no place for it.
    EXPECT_EQ(shown.out, "description = caf\xC3\xA9 \xE2\x95\x90 # hash\nF2 = F3\n");
    EXPECT_EQ(Run("check OUT.KBD").exitCode, 0);  // nothing to flag in what make writes
    ASSERT_EQ(Run("make PLAIN.KBD", "F2 = F3\n").exitCode, 0);
    EXPECT_EQ(Run("diff OUT.KBD PLAIN.KBD").out, "description: \"caf\xC3\xA9 \xE2\x95\x90 # hash\" | \"\"\n");
}

struct Listed {
    std::string name;
    std::string code;
};

// kbdfile keys: the two lists, name and code on each line.
void ReadKeys(const std::string& text, std::vector<Listed>& functionKeys, std::vector<Listed>& substitutes,
              std::vector<std::string>& others) {
    // Two blanks, a name, padding, then four hex digits. The name must begin and end with a
    // non-blank, so "Shift F1" keeps its inner blank but loses the padding that lines up the
    // codes.
    const std::regex entry("  (\\S.*\\S) +([0-9A-F]{4})");
    std::istringstream in(text);
    // Null until the first heading has been read, so lines before it go to others.
    std::vector<Listed>* list = nullptr;
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Function keys", 0) == 0) list = &functionKeys;
        else if (line.rfind("Keys a function key can give", 0) == 0) list = &substitutes;
        else if (list && std::regex_match(line, m, entry)) list->push_back({m[1], m[2]});
        else others.push_back(line);
    }
}

TEST_F(Kbdfile, KeysListsEveryNameWithTheCodeItGives) {
    const Result r = Run("keys");
    ASSERT_EQ(r.exitCode, 0);
    std::vector<Listed> functionKeys, substitutes;
    std::vector<std::string> others;
    ReadKeys(r.out, functionKeys, substitutes, others);
    // The counts are asserted because the indexes below rely on them. The second list is 25 keys
    // of its own followed by the 48 function keys, 73 in all.
    ASSERT_EQ(functionKeys.size(), 48u) << r.out;
    ASSERT_EQ(substitutes.size(), 73u) << r.out;
    // The editor's order.
    EXPECT_EQ(functionKeys[0].name + " " + functionKeys[0].code, "F1 3B00");
    EXPECT_EQ(functionKeys[12].name + " " + functionKeys[12].code, "Shift F1 5400");
    EXPECT_EQ(functionKeys[47].name + " " + functionKeys[47].code, "Alt F12 8C00");
    EXPECT_EQ(substitutes[0].name + " " + substitutes[0].code, "White Home 4700");
    EXPECT_EQ(substitutes[14].name + " " + substitutes[14].code, "Gray Home 47E0");
    EXPECT_EQ(substitutes[24].name + " " + substitutes[24].code, "Keypad Enter E00D");
    for (size_t i = 0; i < functionKeys.size(); ++i) {  // entry 25 + i is function key i
        EXPECT_EQ(substitutes[25 + i].name, functionKeys[i].name);
        EXPECT_EQ(substitutes[25 + i].code, functionKeys[i].code);
    }
    bool whiteAndGray = false;
    for (const std::string& line : others)
        whiteAndGray |= line.rfind("White: keypad cursor keys. Gray: the separate cursor block", 0) == 0;
    EXPECT_TRUE(whiteAndGray) << r.out;
    // make takes every name listed and gives the code listed: each function key
    // set to a substitute by name makes the same file as by code.
    for (size_t first = 0; first < substitutes.size(); first += functionKeys.size()) {
        // Two rounds cover the 73 substitutes: entries 0 to 47 go to the 48 function keys, then
        // entries 48 to 72 to the first 25, while the other keys keep their own codes. A line
        // reads "F1 = White Home" in one text and "F1 = 4700" in the other.
        std::string byName, byCode;
        for (size_t i = 0; i < functionKeys.size() && first + i < substitutes.size(); ++i) {
            byName += functionKeys[i].name + " = " + substitutes[first + i].name + "\n";
            byCode += functionKeys[i].name + " = " + substitutes[first + i].code + "\n";
        }
        const Result named = Run("make NAMED.KBD", byName);
        ASSERT_EQ(named.exitCode, 0) << named.err;
        ASSERT_EQ(Run("make CODED.KBD", byCode).exitCode, 0);
        EXPECT_EQ(Get("NAMED.KBD"), Get("CODED.KBD")) << first;
    }
}

// A file that is not 212 bytes: its size first, in the words of VORTREL /C,
// and a text meant for make is named as one.
TEST_F(Kbdfile, ShowAndCheckSayFirstThatAFileIsNotAKeyFile) {
    Put("keys.txt", SAMPLE_TEXT);
    const std::string size = std::to_string(sizeof SAMPLE_TEXT - 1) + " bytes, not 212: ";
    const Result shown = Run("show keys.txt");
    EXPECT_EQ(shown.exitCode, 0);
    // show puts the remark behind a #, so its output remains a text that make can read.
    EXPECT_EQ(shown.out.rfind("# " + size, 0), 0u) << shown.out;
    EXPECT_EQ(shown.err, "kbdfile: keys.txt reads as a key text; kbdfile make OUT keys.txt makes a key file of it\n");
    const Result checked = Run("check keys.txt");
    EXPECT_EQ(checked.exitCode, 2);
    EXPECT_EQ(checked.out.rfind(size, 0), 0u) << checked.out;
    // The hint goes to standard error in both commands, which keeps it out of a redirected report.
    EXPECT_EQ(checked.err, shown.err);
    // A short key file is no text: the size alone.
    ASSERT_EQ(Run("make GOOD.KBD", SAMPLE_TEXT).exitCode, 0);
    Put("SHORT.KBD", Get("GOOD.KBD").substr(0, 100));
    const Result cut = Run("show SHORT.KBD");
    // 100 bytes hold the 48 of the description and 52 of the table, or 26 words. A full file has
    // (212 - 48) / 2 = 82 slots, which leaves 56 uncovered.
    EXPECT_EQ(cut.out.rfind("# 100 bytes, not 212: the 56 slots it does not cover keep their own codes.\n", 0), 0u)
        << cut.out;
    EXPECT_EQ(cut.err, "");
}

}  // namespace
