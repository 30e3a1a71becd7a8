// Program loading as DOS EXEC does it: an environment block and the largest
// free block for the program, both owned by its PSP; the PSP with the
// terminate call, memory top, handle table, FCB areas and command tail; MZ
// images relocated to their load segment, COM images at PSP:0100h.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "pcsim/core.h"

namespace pcsim::detail {
namespace {

RunResult LoadError(std::string text) { return RunResult{Stop::Error, 0, std::move(text)}; }

uint16_t U16(const std::string& b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

}  // namespace

uint16_t Core::BuildPsp(uint16_t psp, uint16_t memoryTop, uint16_t env, uint16_t parent,
                        std::string_view tail) {
    uint32_t a = uint32_t(psp) << 4;
    std::memset(&memory[a], 0, 0x100);
    memory[a] = 0xCD;  // INT 20h
    memory[a + 1] = 0x20;
    SetWord(psp, 0x02, memoryTop);
    SetWord(psp, 0x0A, Word(0, 0x22 * 4));
    SetWord(psp, 0x0C, Word(0, 0x22 * 4 + 2));
    SetWord(psp, 0x16, parent);
    std::memset(&memory[a + 0x18], 0xFF, 20);
    SetWord(psp, 0x2C, env);
    SetWord(psp, 0x32, 20);
    SetWord(psp, 0x34, 0x18);
    SetWord(psp, 0x36, psp);
    memory[a + 0x50] = 0xCD;  // INT 21h; RETF
    memory[a + 0x51] = 0x21;
    memory[a + 0x52] = 0xCB;
    std::memset(&memory[a + 0x5D], ' ', 11);
    std::memset(&memory[a + 0x6D], ' ', 11);
    // Up to 127 characters; the carriage return follows when there is room.
    size_t n = std::min<size_t>(tail.size(), 127);
    memory[a + 0x80] = uint8_t(n);
    if (n) std::memcpy(&memory[a + 0x81], tail.data(), n);
    if (n < 127) memory[a + 0x81 + n] = 0x0D;
    // Handles 0 to 2: the console.
    for (int h = 0; h < 3; h++) {
        memory[a + 0x18 + h] = uint8_t(h);
        sft[h].refs++;
    }
    return psp;
}

RunResult Core::Load(const std::string& program, std::string_view tail, const RunOptions& options) {
    std::filesystem::path host;
    std::string dosPath;
    if (Resolve(program, &host, &dosPath) != 0 || !std::filesystem::is_regular_file(host))
        return LoadError("program not found: " + program);
    std::string image;
    {
        std::ifstream in(host, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool exe = image.size() >= 28 && (image.compare(0, 2, "MZ") == 0 || image.compare(0, 2, "ZM") == 0);

    // Environment: variables, the empty string, then (DOS 3 on) a count word
    // and the program's full path.
    std::string env;
    std::vector<std::string> vars = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
    vars.insert(vars.end(), options.environment.begin(), options.environment.end());
    for (const std::string& v : vars) env += v + '\0';
    env += '\0';
    if (profile.dosMajor >= 3) {
        env += std::string("\x01\x00", 2);
        env += dosPath + '\0';
    }
    uint16_t envParas = uint16_t((env.size() + 15) / 16);
    // Paragraphs the program needs, PSP included: an MZ image and its minimum
    // allocation, or 64 KiB for a COM program.
    uint32_t needed = 0x1000;
    if (exe) {
        size_t fileSize = std::min<size_t>(size_t(U16(image, 4)) * 512, image.size());
        size_t header = std::min<size_t>(size_t(U16(image, 8)) * 16, fileSize);
        needed = 0x10 + uint32_t((fileSize - header + 15) / 16) + U16(image, 10);
    }
    // Loading high puts the environment and the program into upper memory
    // when both fit there, and into conventional memory otherwise.
    bool high = options.upperMemory;
    uint16_t envSeg = 0, psp = 0, available = 0;
    for (bool upper : {true, false}) {
        if (upper && !high) continue;
        envSeg = AllocateBlock(envParas, 0xFFFF, upper, Fit::First, nullptr);
        if (!envSeg) continue;
        psp = AllocateBlock(uint16_t(std::min<uint32_t>(needed, 0xFFFF)), 0xFFFF, upper, Fit::Largest, &available);
        if (psp) break;
        FreeBlock(envSeg);
        envSeg = 0;
    }
    if (!envSeg) return LoadError("not enough memory for " + program);
    std::memcpy(&memory[uint32_t(envSeg) << 4], env.data(), env.size());
    auto fail = [&](std::string text) {
        FreeBlock(envSeg);
        FreeBlock(psp);
        return LoadError(std::move(text));
    };
    uint16_t blockParas = Word(uint16_t(psp - 1), 3);

    // What the CPU may have translated from this memory before: when the new
    // image is byte for byte the same, the translations stay valid.
    const uint32_t codeBegin = uint32_t(psp) << 4;
    const uint32_t codeEnd = std::min<uint32_t>(codeBegin + 0x100 + uint32_t(image.size()), kMemorySize);
    std::vector<uint8_t> before(memory.begin() + codeBegin, memory.begin() + codeEnd);

    uint16_t loadSeg = uint16_t(psp + 0x10);
    uint16_t cs, ip, ss, sp;
    if (exe) {
        uint16_t lastPage = U16(image, 2), pages = U16(image, 4), relocs = U16(image, 6),
                 headerParas = U16(image, 8), minAlloc = U16(image, 10), maxAlloc = U16(image, 12);
        size_t fileSize = size_t(pages) * 512 - (lastPage ? 512 - lastPage : 0);
        size_t header = size_t(headerParas) * 16;
        if (fileSize > image.size()) fileSize = image.size();
        if (header > fileSize) return fail("bad MZ header: " + program);
        size_t loadBytes = fileSize - header;
        uint32_t imageParas = uint32_t((loadBytes + 15) / 16);
        if (0x10 + imageParas + minAlloc > blockParas) return fail("not enough memory for " + program);
        uint32_t wanted = std::min<uint32_t>(0x10 + imageParas + uint32_t(maxAlloc), 0xFFFF);
        if (wanted < blockParas) ResizeBlock(psp, uint16_t(wanted), nullptr);
        std::memcpy(&memory[uint32_t(loadSeg) << 4], image.data() + header, loadBytes);
        size_t table = U16(image, 0x18);
        for (uint16_t i = 0; i < relocs && table + 4 * i + 4 <= image.size(); i++) {
            uint16_t off = U16(image, table + 4 * i), seg = U16(image, table + 4 * i + 2);
            uint16_t at = uint16_t(loadSeg + seg);
            SetWord(at, off, uint16_t(Word(at, off) + loadSeg));
        }
        ss = uint16_t(loadSeg + U16(image, 14));
        sp = U16(image, 16);
        ip = U16(image, 20);
        cs = uint16_t(loadSeg + U16(image, 22));
    } else {
        if (image.size() > 0xFF00 || blockParas < 0x1000) return fail("not enough memory for " + program);
        std::memcpy(&memory[(uint32_t(psp) << 4) + 0x100], image.data(), image.size());
        cs = ss = psp;
        ip = 0x100;
        sp = 0xFFFE;
        SetWord(psp, 0xFFFE, 0);
    }
    blockParas = Word(uint16_t(psp - 1), 3);
    SetWord(uint16_t(envSeg - 1), 1, psp);
    SetWord(uint16_t(psp - 1), 1, psp);
    std::string base = dosPath.substr(dosPath.find_last_of('\\') + 1);
    base = base.substr(0, base.find('.'));
    std::memset(&Byte(uint16_t(psp - 1), 8), 0, 8);
    std::memcpy(&Byte(uint16_t(psp - 1), 8), base.data(), std::min<size_t>(base.size(), 8));
    BuildPsp(psp, uint16_t(psp + blockParas), envSeg, currentPsp, tail);
    for (uint32_t page = codeBegin & ~0xFFFu; page < codeEnd; page += 0x1000) {
        uint32_t from = std::max(page, codeBegin), to = std::min(page + 0x1000, codeEnd);
        if (!std::equal(before.begin() + (from - codeBegin), before.begin() + (to - codeBegin), memory.begin() + from))
            FlushCode(from, to);
    }

    SetReg16(UC_X86_REG_FS, 0);
    SetReg16(UC_X86_REG_GS, 0);
    uint32_t zero = 0;
    for (int reg : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI,
                    UC_X86_REG_EDI, UC_X86_REG_EBP, UC_X86_REG_ESP})
        uc_reg_write(uc, reg, &zero);
    SetReg16(UC_X86_REG_CX, 0x00FF);
    SetReg16(UC_X86_REG_DX, psp);
    SetReg16(UC_X86_REG_DS, psp);
    SetReg16(UC_X86_REG_ES, psp);
    SetReg16(UC_X86_REG_SS, ss);
    SetReg16(UC_X86_REG_SP, sp);
    SetReg16(UC_X86_REG_CS, cs);
    SetReg16(UC_X86_REG_IP, ip);
    SetFlags(0x0202);
    halted = false;
    haltWaitsForKey = false;
    currentPsp = psp;
    dtaSeg = psp;
    dtaOff = 0x80;
    programRunning = true;
    if (high) {
        // As LOADHIGH: upper memory stays linked while the program runs.
        restoreLinkAtExit = upperLinked ? 1 : 0;
        LinkUpperMemory(true);
    }
    return Execute(RunDeadline());
}

}  // namespace pcsim::detail
