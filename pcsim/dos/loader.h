// The program loader, as DOS's EXEC: the environment block and the program's
// block, the PSP, the MZ or COM image and the registers a program starts with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pcsim/machine.h"

namespace pcsim::detail {

struct Core;
struct MzHeader;  // loader.cpp

// It keeps nothing between loads: the blocks, the PSPs and the images are
// guest memory, reached with DOS's files and memory through the core.
class Loader {
public:
    explicit Loader(Core& core) : c_(core) {}

    // Loads the program (a DOS path on C:) and sets the CPU at its start;
    // the error that stopped it, or nothing when it is ready to run.
    std::optional<RunResult> Load(const std::string& program, std::string_view tail, const RunOptions& options);
    // A PSP at psp for a program whose memory ends at memoryTop, with the
    // parent's open handles (DOS's own PSP is its own parent).
    uint16_t BuildPsp(uint16_t psp, uint16_t memoryTop, uint16_t env, uint16_t parent, std::string_view tail);

private:
    struct ProgramStart {
        uint16_t cs, ip, ss, sp;
    };
    bool AllocateProgram(uint16_t envParas, uint32_t needed, bool high, uint16_t* envSeg, uint16_t* psp);
    bool PlaceMz(const std::string& image, const MzHeader& mz, uint16_t psp, ProgramStart* start);
    bool PlaceCom(const std::string& image, uint16_t psp, ProgramStart* start);
    void NameProgramBlock(uint16_t psp, const std::string& dosPath);
    void StartProgram(uint16_t psp, const ProgramStart& start);

    Core& c_;
};

}  // namespace pcsim::detail
