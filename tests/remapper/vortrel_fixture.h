// Helpers of the VORTREL tests in pcsim: key files, an installed copy, the
// resident copy's words found through the link map, keyboard requests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pcsim/machine.h"
#include "tests/support/error_beep.h"
#include "tests/support/key_file_bytes.h"
#include "platform/bios_data.h"
#include "tests/resident/link_map.h"

namespace vortrel::test {

using resident::test::LinkMap;

constexpr uint16_t kZF = 0x0040;
constexpr int kMaxSlots = 82;

// A key file as the editor writes it (tests/support/key_file_bytes.h) with
// the given slots (0 F1 to 81 Alt F12, fixed slots too) replaced, cut to
// `length` bytes.
inline std::string KeyFile(const std::map<int, uint16_t>& slots, size_t length = 212) {
    std::map<uint8_t, KeyCode> codes;
    for (const auto& [slot, code] : slots) codes[static_cast<uint8_t>(REMAP_FIRST_SCAN + slot)] = code;
    return test_support::KeyFileBytes({}, codes).substr(0, length);
}

inline const LinkMap& Map() {
    static LinkMap map(VORTREL_MAP);
    return map;
}

// A resident copy as another program finds it: code segment and the header's
// data segment word.
struct ResidentCopy {
    uint16_t psp = 0, code = 0, data = 0;
    bool found = false;
};

inline ResidentCopy FindCopy(const pcsim::Machine& m) {
    ResidentCopy copy;
    for (const auto& mcb : m.Mcbs()) {
        const uint16_t psp = static_cast<uint16_t>(mcb.segment + 1);
        if (mcb.owner != psp || mcb.size < 0x20) continue;
        const uint16_t code = static_cast<uint16_t>(psp + 0x10);
        if (m.PeekWord(code, 0) == 0x5452 && m.PeekWord(code, 2) == 0x5256 && m.PeekWord(code, 4) == 0x4C54) {
            copy = {psp, code, m.PeekWord(code, 0x0A), true};
        }
    }
    return copy;
}

inline int CountCopies(const pcsim::Machine& m) {
    int n = 0;
    for (const auto& mcb : m.Mcbs()) {
        const uint16_t psp = static_cast<uint16_t>(mcb.segment + 1);
        if (mcb.owner == psp && m.PeekWord(psp + 0x10, 0) == 0x5452 && m.PeekWord(psp + 0x10, 2) == 0x5256) ++n;
    }
    return n;
}

// The line below the last banner box, with its trailing blanks removed.
inline std::string MessageLine(const pcsim::Machine& m) {
    const auto lines = m.ScreenText();
    for (size_t i = lines.size() - 1; i-- > 0;) {
        if (!lines[i].empty() && static_cast<uint8_t>(lines[i][0]) == 0xC8) {
            std::string next = lines[i + 1];
            return next.substr(0, next.find_last_not_of(' ') + 1);
        }
    }
    return "(no banner)";
}

class Vortrel {
public:
    explicit Vortrel(const pcsim::Profile& profile = {}) : m(profile) { m.PutHostFile("VORTREL.EXE", VORTREL_EXE); }

    pcsim::RunResult Start(const std::string& tail, const pcsim::RunOptions& options = {}) {
        return m.Run("C:\\VORTREL.EXE", tail, options);
    }
    // Installs a key file (`words` in front of its name, e.g. "/L "); asserts
    // that exit code 0 left a copy resident: the start itself, or the copy it
    // built in upper memory before it ended.
    ResidentCopy Install(const std::map<int, uint16_t>& slots, const std::string& name = "KEYS.KBD",
                         const pcsim::RunOptions& options = {}, const std::string& words = "") {
        m.PutFile(name, KeyFile(slots));
        auto run = Start(" " + words + name, options);
        const ResidentCopy copy = FindCopy(m);
        const bool stayed = run.stop == pcsim::Stop::Resident || (run.stop == pcsim::Stop::Exited && copy.found);
        if (!stayed || run.exitCode != 0)
            throw std::runtime_error("not installed: " + std::string(pcsim::StopName(run.stop)) + " " + run.error);
        return copy;
    }
    // The same with the copy kept in conventional memory.
    ResidentCopy InstallLow(const std::map<int, uint16_t>& slots, const std::string& name = "KEYS.KBD") {
        return Install(slots, name, {}, "/L ");
    }

    uint16_t Read(uint8_t function = 0x00) { return m.Interrupt(0x16, Request(function)).ax; }
    // The waiting key, or nothing.
    std::optional<uint16_t> Peek(uint8_t function = 0x01) {
        pcsim::Regs r = m.Interrupt(0x16, Request(function));
        if (r.flags & kZF) return std::nullopt;
        return r.ax;
    }
    bool BufferEmpty() const {
        return m.PeekWord(BDA_SEGMENT, BDA_BUFFER_HEAD) == m.PeekWord(BDA_SEGMENT, BDA_BUFFER_TAIL);
    }

    // Resident words: code-segment ones at their link offsets in the code
    // segment, data ones at their link offsets under the header's data segment.
    uint8_t CodeByte(const ResidentCopy& c, const char* name) const { return m.PeekByte(c.code, Map()[name]); }
    uint16_t DataWord(const ResidentCopy& c, const char* name, uint16_t index = 0) const {
        return m.PeekWord(c.data, static_cast<uint16_t>(Map()[name] + 2 * index));
    }
    uint8_t Busy(const ResidentCopy& c) const { return m.PeekByte(c.code, 0x12); }

    // The text below the banner box: the message line.
    std::string ScreenText() const {
        std::string all;
        for (const auto& line : m.ScreenText()) all += line + "\n";
        return all;
    }
    bool Beeped() const { return test_support::ErrorBeeps(m) > 0; }

    pcsim::Machine m;

private:
    static pcsim::Regs Request(uint8_t function) {
        pcsim::Regs r;
        r.ax = static_cast<uint16_t>(function << 8);
        return r;
    }
};

}  // namespace vortrel::test
