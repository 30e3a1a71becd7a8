// Symbol offsets of a linked DOS program, read from its link map, so that
// tests can find resident words where the program put them.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>

namespace resident::test {

class LinkMap {
public:
    explicit LinkMap(const std::string& path) {
        std::ifstream in(path);
        std::string line;
        const std::regex symbol(R"(^\s+0x([0-9a-f]+)\s+([A-Za-z_][A-Za-z0-9_]*)(\s*=.*)?\s*$)");
        std::smatch m;
        while (std::getline(in, line)) {
            if (std::regex_match(line, m, symbol))
                symbols_[m[2]] = static_cast<uint16_t>(std::stoul(m[1], nullptr, 16));
        }
    }
    uint16_t operator[](const std::string& name) const {
        auto it = symbols_.find(name);
        if (it == symbols_.end()) throw std::runtime_error("no symbol " + name + " in the link map");
        return it->second;
    }

private:
    std::map<std::string, uint16_t> symbols_;
};

}  // namespace resident::test
