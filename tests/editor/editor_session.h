// Drives MORVANE.EXE in pcsim one key at a time and reads back what the user
// sees: screen text and attributes, the cursor, tones, files on C:.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pcsim/machine.h"
#include "tests/support/error_beep.h"
#include "tests/support/key_file_bytes.h"

namespace editor_test {

// Key codes as the BIOS delivers them (scan code high, character low).
enum : uint16_t {
    ENTER = 0x1C0D,
    ESC = 0x011B,
    F1 = 0x3B00,
    F10 = 0x4400,
    UP = 0x4800,
    DOWN = 0x5000,
    PGUP = 0x4900,
    PGDN = 0x5100,
    HOME = 0x4700,
    END = 0x4F00,
    GREY_UP = 0x48E0,
    GREY_DOWN = 0x50E0,
    GREY_HOME = 0x47E0,
    GREY_END = 0x4FE0,
    KEYPAD_ENTER = 0xE00D,
    BACKSPACE = 0x0E08,
    DEL = 0x5300,
};

// The key a US keyboard sends for a printable character.
inline uint16_t CharKey(char c) {
    static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
    static const uint8_t firstScan[] = {0x02, 0x10, 0x1E, 0x2C};
    const auto ch = static_cast<uint8_t>(c);
    if (c == ' ') return 0x3920;
    if (c == '\\') return 0x2B5C;
    if (c == '|') return 0x2B7C;
    if (c == '\a') return 0x2207;  // Ctrl+G
    if (ch >= 0x80) return ch;     // Alt and the keypad digits
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; rows[r][i]; ++i) {
            if (rows[r][i] == c || shifted[r][i] == c) return static_cast<uint16_t>((firstScan[r] + i) << 8 | ch);
        }
    }
    ADD_FAILURE() << "no key for character " << int(ch);
    return 0;
}

inline std::vector<uint16_t> Typed(const std::string& text) {
    std::vector<uint16_t> keys;
    for (char c : text) keys.push_back(CharKey(c));
    return keys;
}

class EditorSession {
public:
    explicit EditorSession(const pcsim::Profile& profile = pcsim::Profile{}) : machine_(profile) {
        machine_.PutHostFile("MORVANE.EXE", MORVANE_EXE);
    }

    pcsim::Machine& Machine() { return machine_; }

    // Starts the editor; returns once it waits for its first key (or ended).
    pcsim::RunResult Start(const std::string& commandTail = {}) {
        last_ = machine_.Run("C:\\MORVANE.EXE", commandTail);
        return last_;
    }

    // Presses each key once the editor waits for one, and lets it run until it
    // waits again or ends.
    pcsim::RunResult Press(std::initializer_list<uint16_t> keys) { return Press(std::vector<uint16_t>(keys)); }
    pcsim::RunResult Press(const std::vector<uint16_t>& keys) {
        for (uint16_t key : keys) {
            if (last_.stop != pcsim::Stop::WaitingForInput) {
                ADD_FAILURE() << "key " << std::hex << key << " pressed, but the editor " << pcsim::StopName(last_.stop)
                              << " " << last_.error;
                return last_;
            }
            machine_.PressKey(key);
            last_ = machine_.Resume();
        }
        return last_;
    }
    pcsim::RunResult Type(const std::string& text) { return Press(Typed(text)); }
    // Ctrl-Break as the keyboard gives it (the BIOS's INT 1Bh, the key 0000)
    // once the editor waits for a key.
    pcsim::RunResult PressCtrlBreak() {
        if (last_.stop != pcsim::Stop::WaitingForInput) {
            ADD_FAILURE() << "Ctrl-Break pressed, but the editor " << pcsim::StopName(last_.stop) << " " << last_.error;
            return last_;
        }
        machine_.PressCtrlBreak();
        last_ = machine_.Resume();
        return last_;
    }

    const pcsim::RunResult& Last() const { return last_; }
    bool Waiting() const { return last_.stop == pcsim::Stop::WaitingForInput; }
    bool Exited() const { return last_.stop == pcsim::Stop::Exited; }

    // Screen read-back. Text is CP437 bytes.
    std::string Line(int row) const { return machine_.ScreenLine(row); }
    std::string Text(int row, int column, int width) const { return Line(row).substr(column, width); }
    uint8_t Attr(int row, int column) const { return machine_.AttributeAt(row, column); }
    // Every attribute of a run of cells, or 0xFFFF... when they differ: the
    // single attribute when all agree, -1 otherwise.
    int RunAttr(int row, int column, int width) const {
        const uint8_t first = Attr(row, column);
        for (int c = column; c < column + width; ++c) {
            if (Attr(row, c) != first) return -1;
        }
        return first;
    }
    bool Blank() const {
        for (int r = 0; r < machine_.Rows(); ++r) {
            if (Line(r).find_first_not_of(' ') != std::string::npos) return false;
        }
        return true;
    }

    // Error beeps sounded so far.
    size_t Beeps() const { return test_support::ErrorBeeps(machine_); }

    std::optional<std::string> File(const std::string& name) const { return machine_.ReadFile(name); }
    // Every file and folder on C:, as DOS paths ("KEYS\\K.KEY").
    std::set<std::string> Files() const {
        std::set<std::string> names;
        const auto& root = machine_.DriveDirectory();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string name = std::filesystem::relative(entry.path(), root).string();
            for (char& c : name) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            names.insert(name);
        }
        return names;
    }

private:
    pcsim::Machine machine_;
    pcsim::RunResult last_;
};

// Key files as the editor writes them (tests/support/key_file_bytes.h).
using test_support::KeyFileBytes;
using test_support::KeyWordOffset;
using test_support::SetWord;

// The name a function key shows in the lists: a blank, the name, blanks to 20.
inline std::string Padded(const std::string& name, size_t width) {
    std::string s = " " + name;
    s.resize(width, ' ');
    return s;
}

}  // namespace editor_test
