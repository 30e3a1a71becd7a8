// Program loading as DOS EXEC does it: an environment block and the largest
// free block for the program, both owned by its PSP; the PSP with the
// terminate call, memory top, handle table, FCB areas and command tail; MZ
// images relocated to their load segment, COM images at PSP:0100h.
#include "pcsim/dos/loader.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "pcsim/core.h"
#include "platform/cpu_flags.h"
#include "platform/dos_mcb.h"
#include "platform/dos_psp.h"
#include "platform/interrupt_vectors.h"

namespace pcsim::detail {

// The fields of an MZ header that loading uses, read once.
struct MzHeader {
    uint16_t relocations, minAlloc, maxAlloc, ss, sp, ip, cs, relocationTable;
    size_t header;     // bytes of the header, the relocation table included
    size_t loadBytes;  // bytes of the image behind it

    uint32_t ImageParas() const { return uint32_t((loadBytes + 15) / 16); }
};

namespace {

// The instructions DOS writes into a PSP: INT n, RETF.
constexpr uint8_t kOpInt = 0xCD, kOpRetf = 0xCB;
// A COM program's block: its whole 64 KiB segment, the PSP included.
constexpr uint32_t kComParagraphs = 0x1000;

RunResult LoadError(std::string text) { return RunResult{Stop::Error, 0, std::move(text)}; }

uint16_t U16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

bool IsMz(const std::string& image) {
    return image.size() >= 28 && (image.compare(0, 2, "MZ") == 0 || image.compare(0, 2, "ZM") == 0);
}

// false when the header claims more header than the file holds.
bool ReadMzHeader(const std::string& image, MzHeader* mz) {
    enum : size_t {
        LAST_PAGE_BYTES = 0x02,
        PAGES = 0x04,
        RELOCATIONS = 0x06,
        HEADER_PARAS = 0x08,
        MIN_ALLOC = 0x0A,
        MAX_ALLOC = 0x0C,
        SS = 0x0E,
        SP = 0x10,
        IP = 0x14,
        CS = 0x16,
        RELOCATION_TABLE = 0x18,
    };
    const uint16_t lastPage = U16(image, LAST_PAGE_BYTES);
    // The file's length as the header gives it, the last page counted as it is
    // filled, and never more than the file holds.
    size_t fileSize = size_t(U16(image, PAGES)) * 512 - (lastPage ? 512 - lastPage : 0);
    fileSize = std::min(fileSize, image.size());
    *mz = MzHeader{U16(image, RELOCATIONS),
                   U16(image, MIN_ALLOC),
                   U16(image, MAX_ALLOC),
                   U16(image, SS),
                   U16(image, SP),
                   U16(image, IP),
                   U16(image, CS),
                   U16(image, RELOCATION_TABLE),
                   size_t(U16(image, HEADER_PARAS)) * 16,
                   0};
    if (mz->header > fileSize) return false;
    mz->loadBytes = fileSize - mz->header;
    return true;
}

// The environment block: variables, the empty string, then (DOS 3 on) a count
// word and the program's full path. An extra NAME=value replaces the default
// of that name; NAME= alone removes it.
std::string EnvironmentBlock(const std::vector<std::string>& extra, uint8_t dosMajor, const std::string& dosPath) {
    std::string env;
    std::vector<std::string> vars = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
    for (const std::string& e : extra) {
        const std::string name = e.substr(0, e.find('=') + 1);
        bool replaced = false;
        for (std::string& v : vars) {
            if (v.compare(0, name.size(), name) != 0) continue;
            v = e;
            replaced = true;
        }
        if (!replaced) vars.push_back(e);
    }
    for (const std::string& v : vars)
        if (v.find('=') + 1 < v.size()) env += v + '\0';
    env += '\0';
    if (dosMajor >= 3) {
        env += std::string("\x01\x00", 2);
        env += dosPath + '\0';
    }
    return env;
}

}  // namespace

uint16_t Loader::BuildPsp(uint16_t psp, uint16_t memoryTop, uint16_t env, uint16_t parent, std::string_view tail) {
    uint32_t a = uint32_t(psp) << 4;
    std::memset(&c_.memory[a], 0, PSP_BYTES);
    c_.memory[a + PSP_EXIT_CALL] = kOpInt;
    c_.memory[a + PSP_EXIT_CALL + 1] = TERMINATE_INTERRUPT;
    c_.SetWord(psp, PSP_MEMORY_TOP, memoryTop);
    for (uint16_t i = 0; i < PSP_SAVED_VECTORS_COUNT; i++) {  // the end handlers in force, put back at the end
        const uint16_t v = uint16_t(DOS_END_ADDRESS_INTERRUPT + i), saved = uint16_t(PSP_SAVED_VECTORS + i * 4);
        c_.SetWord(psp, saved, c_.Word(VECTOR_TABLE_SEGMENT, VectorOffset(v)));
        c_.SetWord(psp, uint16_t(saved + 2), c_.Word(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(v) + 2)));
    }
    c_.SetWord(psp, PSP_PARENT, parent);
    std::memset(&c_.memory[a + PSP_HANDLE_TABLE], PSP_HANDLE_CLOSED, PSP_HANDLES);
    c_.SetWord(psp, PSP_ENVIRONMENT, env);
    c_.SetWord(psp, PSP_HANDLE_COUNT, PSP_HANDLES);
    c_.SetWord(psp, PSP_HANDLE_POINTER, PSP_HANDLE_TABLE);
    c_.SetWord(psp, PSP_HANDLE_POINTER + 2, psp);
    c_.memory[a + PSP_DOS_CALL] = kOpInt;
    c_.memory[a + PSP_DOS_CALL + 1] = DOS_INTERRUPT;
    c_.memory[a + PSP_DOS_CALL + 2] = kOpRetf;
    for (uint16_t fcb : {PSP_FIRST_FCB, PSP_SECOND_FCB})
        std::memset(&c_.memory[a + fcb + FCB_NAME], ' ', FCB_NAME_BYTES);
    // Up to 127 characters; the carriage return follows when there is room.
    size_t n = std::min<size_t>(tail.size(), PSP_TAIL_MAX);
    c_.memory[a + PSP_TAIL_COUNT] = uint8_t(n);
    if (n) std::memcpy(&c_.memory[a + PSP_TAIL_TEXT], tail.data(), n);
    if (n < PSP_TAIL_MAX) c_.memory[a + PSP_TAIL_TEXT + n] = '\r';
    // Handles: DOS's own PSP starts with the console on 0 to 2; a program
    // inherits its parent's open handles, so that a redirection the parent
    // set up on 0 to 2 holds for it.
    if (psp == parent) {
        for (int h = 0; h < 3; h++) {
            c_.memory[a + PSP_HANDLE_TABLE + h] = uint8_t(h);
            c_.files.AddReference(uint8_t(h));
        }
        return psp;
    }
    uint32_t table = (uint32_t(c_.Word(parent, PSP_HANDLE_POINTER + 2)) << 4) + c_.Word(parent, PSP_HANDLE_POINTER);
    uint16_t count = std::min<uint16_t>(c_.Word(parent, PSP_HANDLE_COUNT), PSP_HANDLES);
    for (uint16_t h = 0; h < count; h++) {
        uint8_t entry = c_.memory[table + h];
        if (entry == PSP_HANDLE_CLOSED || !c_.files.IsOpen(entry)) continue;
        c_.memory[a + PSP_HANDLE_TABLE + h] = entry;
        c_.files.AddReference(entry);
    }
    return psp;
}

std::optional<RunResult> Loader::Load(const std::string& program, std::string_view tail, const RunOptions& options) {
    std::filesystem::path host;
    std::string dosPath;
    if (c_.files.Resolve(program, &host, &dosPath) != 0 || !std::filesystem::is_regular_file(host))
        return LoadError("program not found: " + program);
    std::string image;
    {
        std::ifstream in(host, std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), {});
    }
    const bool exe = IsMz(image);
    MzHeader mz{};
    if (exe && !ReadMzHeader(image, &mz)) return LoadError("bad MZ header: " + program);

    // Paragraphs the program needs, PSP included: an MZ image and its minimum
    // allocation, or 64 KiB for a COM program.
    const uint32_t needed = exe ? PSP_PARAGRAPHS + mz.ImageParas() + mz.minAlloc : kComParagraphs;
    const std::string env = EnvironmentBlock(options.environment, c_.profile.dosMajor, dosPath);
    uint16_t envSeg = 0, psp = 0;
    if (!AllocateProgram(uint16_t((env.size() + 15) / 16), needed, options.upperMemory, &envSeg, &psp))
        return LoadError("not enough memory for " + program);
    std::memcpy(&c_.memory[uint32_t(envSeg) << 4], env.data(), env.size());

    // What the CPU may have translated from this memory before: when the new
    // image is byte for byte the same, the translations stay valid.
    const uint32_t codeBegin = uint32_t(psp) << 4;
    const uint32_t codeEnd = std::min<uint32_t>(codeBegin + PSP_BYTES + uint32_t(image.size()), kMemorySize);
    std::vector<uint8_t> before(c_.memory.begin() + codeBegin, c_.memory.begin() + codeEnd);

    ProgramStart start{};
    const bool placed = exe ? PlaceMz(image, mz, psp, &start) : PlaceCom(image, psp, &start);
    if (!placed) {
        c_.dosMemory.FreeBlock(envSeg);
        c_.dosMemory.FreeBlock(psp);
        return LoadError("not enough memory for " + program);
    }
    const uint16_t blockParas = c_.Word(uint16_t(psp - 1), MCB_SIZE);
    c_.SetWord(uint16_t(envSeg - 1), MCB_OWNER, psp);
    c_.SetWord(uint16_t(psp - 1), MCB_OWNER, psp);
    NameProgramBlock(psp, dosPath);
    BuildPsp(psp, uint16_t(psp + blockParas), envSeg, c_.dos.CurrentPsp(), tail);
    for (uint32_t page = codeBegin & ~0xFFFu; page < codeEnd; page += 0x1000) {
        uint32_t from = std::max(page, codeBegin), to = std::min(page + 0x1000, codeEnd);
        if (!std::equal(before.begin() + (from - codeBegin), before.begin() + (to - codeBegin),
                        c_.memory.begin() + from))
            c_.cpu.FlushCode(from, to);
    }
    StartProgram(psp, start);
    if (options.upperMemory) {
        // As LOADHIGH: upper memory stays linked while the program runs.
        c_.dosMemory.StartLoadingHigh();
    }
    return std::nullopt;
}

// Loading high puts the environment and the program into upper memory when
// both fit there, and into conventional memory otherwise. The program gets the
// largest block that holds what it needs.
bool Loader::AllocateProgram(uint16_t envParas, uint32_t needed, bool high, uint16_t* envSeg, uint16_t* psp) {
    for (bool upper : {true, false}) {
        if (upper && !high) continue;
        *envSeg = c_.dosMemory.AllocateBlock(envParas, 0xFFFF, upper, DosMemory::Fit::First, nullptr);
        if (!*envSeg) continue;
        uint16_t available = 0;
        *psp = c_.dosMemory.AllocateBlock(uint16_t(std::min<uint32_t>(needed, 0xFFFF)), 0xFFFF, upper,
                                          DosMemory::Fit::Largest, &available);
        if (*psp) return true;
        c_.dosMemory.FreeBlock(*envSeg);
        *envSeg = 0;
    }
    return false;
}

// The image behind the PSP, relocated to its load segment; the block shrinks
// to what the header's maximum allocation asks for.
bool Loader::PlaceMz(const std::string& image, const MzHeader& mz, uint16_t psp, ProgramStart* start) {
    const uint16_t blockParas = c_.Word(uint16_t(psp - 1), MCB_SIZE);
    if (PSP_PARAGRAPHS + mz.ImageParas() + mz.minAlloc > blockParas) return false;
    const uint32_t wanted = std::min<uint32_t>(PSP_PARAGRAPHS + mz.ImageParas() + uint32_t(mz.maxAlloc), 0xFFFF);
    if (wanted < blockParas) c_.dosMemory.ResizeBlock(psp, uint16_t(wanted), nullptr);
    const uint16_t loadSeg = uint16_t(psp + PSP_PARAGRAPHS);
    std::memcpy(&c_.memory[uint32_t(loadSeg) << 4], image.data() + mz.header, mz.loadBytes);
    for (uint16_t i = 0; i < mz.relocations && size_t(mz.relocationTable) + 4 * i + 4 <= image.size(); i++) {
        uint16_t off = U16(image, mz.relocationTable + 4 * i), seg = U16(image, mz.relocationTable + 4 * i + 2);
        uint16_t at = uint16_t(loadSeg + seg);
        c_.SetWord(at, off, uint16_t(c_.Word(at, off) + loadSeg));
    }
    *start = ProgramStart{uint16_t(loadSeg + mz.cs), mz.ip, uint16_t(loadSeg + mz.ss), mz.sp};
    return true;
}

// A COM image at PSP:0100h with the stack at the segment's top, a zero word on it.
bool Loader::PlaceCom(const std::string& image, uint16_t psp, ProgramStart* start) {
    if (image.size() > kComParagraphs * 16 - PSP_BYTES || c_.Word(uint16_t(psp - 1), MCB_SIZE) < kComParagraphs)
        return false;
    std::memcpy(&c_.memory[(uint32_t(psp) << 4) + PSP_BYTES], image.data(), image.size());
    c_.SetWord(psp, 0xFFFE, 0);
    *start = ProgramStart{psp, PSP_BYTES, psp, 0xFFFE};
    return true;
}

// The program's block carries its name, as DOS 4 on writes it into the MCB.
void Loader::NameProgramBlock(uint16_t psp, const std::string& dosPath) {
    std::string base = dosPath.substr(dosPath.find_last_of('\\') + 1);
    base = base.substr(0, base.find('.'));
    std::memset(&c_.Byte(uint16_t(psp - 1), MCB_NAME), 0, MCB_NAME_BYTES);
    std::memcpy(&c_.Byte(uint16_t(psp - 1), MCB_NAME), base.data(), std::min<size_t>(base.size(), MCB_NAME_BYTES));
}

// The registers as DOS hands over to a program: segment registers at the PSP
// but for CS:IP and SS:SP, CX 00FFh, DX the PSP, interrupts on.
void Loader::StartProgram(uint16_t psp, const ProgramStart& start) {
    c_.cpu.SetReg16(UC_X86_REG_FS, 0);
    c_.cpu.SetReg16(UC_X86_REG_GS, 0);
    for (int reg : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                    UC_X86_REG_EBP, UC_X86_REG_ESP})
        c_.cpu.SetReg32(reg, 0);
    c_.cpu.SetReg16(UC_X86_REG_CX, 0x00FF);
    c_.cpu.SetReg16(UC_X86_REG_DX, psp);
    c_.cpu.SetReg16(UC_X86_REG_DS, psp);
    c_.cpu.SetReg16(UC_X86_REG_ES, psp);
    c_.cpu.SetReg16(UC_X86_REG_SS, start.ss);
    c_.cpu.SetReg16(UC_X86_REG_SP, start.sp);
    c_.cpu.SetReg16(UC_X86_REG_CS, start.cs);
    c_.cpu.SetReg16(UC_X86_REG_IP, start.ip);
    c_.cpu.SetFlags(platform::FLAG_IF | platform::FLAG_ALWAYS_ONE);
    c_.cpu.Wake();
    c_.dos.StartProcess(psp);
    c_.programRunning = true;
}

}  // namespace pcsim::detail
