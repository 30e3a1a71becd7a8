// Shared helpers of the pcsim tests: guest fixtures and register shortcuts.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pcsim/machine.h"

namespace pcsim::test {

inline std::string Fixture(const std::string& name) { return std::string(PCSIM_FIXTURES) + "/" + name + ".bin"; }

// Puts fixture NAME on C: as DOSNAME.
inline void Install(Machine& m, const std::string& name, const std::string& dosName) {
    m.PutHostFile(dosName, Fixture(name));
}

// A host file's bytes (empty when it is missing).
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline Regs Ax(uint16_t ax) {
    Regs r;
    r.ax = ax;
    return r;
}

constexpr uint16_t kCF = 0x0001, kZF = 0x0040, kIF = 0x0200;

}  // namespace pcsim::test
