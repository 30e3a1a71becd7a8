// kbdfile as a user runs it: exit codes, what it prints, and that a text it
// refuses writes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

class Kbdfile : public ::testing::Test {
protected:
    void SetUp() override {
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
        Put("stdin.txt", input);
        const std::string command = "cd '" + dir.string() + "' && '" KBDFILE "' " + args +
                                    " < stdin.txt > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Get("stdout.txt"), Get("stderr.txt")};
    }
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string Get(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    fs::path dir;
};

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
    Put("shown.txt", shown.out);
    ASSERT_EQ(Run("make B.KBD shown.txt").exitCode, 0);
    EXPECT_EQ(Get("B.KBD"), made);
    // The file the build ships as the sample is the same file.
    std::ifstream sample(SAMPLE_KBD, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>()), made);
}

TEST_F(Kbdfile, ARefusedTextWritesNothingAndLeavesAnOldFile) {
    Result r = Run("make NEW.KBD", "description = x\nF1 = F2\nF1 = White Hom\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "line 3, column 6: 'White Hom' is no key of the substitute list nor a 4-digit code\n");
    EXPECT_FALSE(fs::exists(dir / "NEW.KBD"));
    Put("OLD.KBD", "old bytes");
    EXPECT_EQ(Run("make OLD.KBD", "F13 = F1\n").exitCode, 1);
    EXPECT_EQ(Get("OLD.KBD"), "old bytes");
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
    ASSERT_EQ(Run("make ODD.KBD", "F3 = 1E61\n").exitCode, 0);
    Result odd = Run("check ODD.KBD");
    EXPECT_EQ(odd.exitCode, 2);
    EXPECT_NE(odd.out.find("F3 -> 1E61 (no key of the substitute list"), std::string::npos);
    EXPECT_EQ(Run("check MISSING.KBD").exitCode, 1);
    fs::create_directory(dir / "KEYDIR");
    EXPECT_EQ(Run("check KEYDIR").exitCode, 1);
}

TEST_F(Kbdfile, DiffListsTheKeysThatDiffer) {
    ASSERT_EQ(Run("make A.KBD", SAMPLE_TEXT).exitCode, 0);
    ASSERT_EQ(Run("make B.KBD", "description = other\nF1 = Gray Up Arrow\nShift F1 = White Home\nF12 = F1\n").exitCode, 0);
    Result same = Run("diff A.KBD A.KBD");
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "");
    Result differ = Run("diff A.KBD B.KBD");
    EXPECT_EQ(differ.exitCode, 1);
    EXPECT_EQ(differ.out,
              "description: \"Sample: F1 gives F2, Shift F1 Home, Alt F12 F11\" | \"other\"\n"
              "F1: F2 | Gray Up Arrow\n"
              "F12: F12 | F1\n"
              "Alt F12: F11 | Alt F12\n");
    EXPECT_EQ(Run("diff A.KBD MISSING.KBD").exitCode, 2);
}

}  // namespace
