// The walk of DOS's memory control blocks, and taking a block from upper
// memory. DOS 5 and later keep upper memory in a second chain that joins the
// first only while the upper-memory link is on; older DOSes, and DOS without
// upper memory, refuse the link calls, and the walk then covers conventional
// memory, which is all there is.
#include "resident/memory_chain.h"

#include "platform/dos_functions.h"
#include "platform/dos_list_of_lists.h"
#include "platform/dos_version.h"
#include "platform/platform.h"
#include "resident/startup.h"

using namespace platform;

namespace {

constexpr uint16_t ALLOCATE = DosAx(DOS_FN_ALLOCATE);
constexpr uint16_t FREE = DosAx(DOS_FN_FREE);
constexpr uint16_t GET_LIST_OF_LISTS = DosAx(DOS_FN_LIST_OF_LISTS);
constexpr uint16_t GET_STRATEGY = DosAx(DOS_FN_MEMORY_STRATEGY, DOS_STRATEGY_GET);
constexpr uint16_t SET_STRATEGY = DosAx(DOS_FN_MEMORY_STRATEGY, DOS_STRATEGY_SET);
constexpr uint16_t GET_UPPER_LINK = DosAx(DOS_FN_MEMORY_STRATEGY, DOS_STRATEGY_GET_UPPER_LINK);
constexpr uint16_t SET_UPPER_LINK = DosAx(DOS_FN_MEMORY_STRATEGY, DOS_STRATEGY_SET_UPPER_LINK);
constexpr uint16_t UPPER_ONLY_FIRST_FIT = DOS_FIT_UPPER_ONLY | DOS_FIT_FIRST;
constexpr uint8_t FIRST_DOS_WITH_UPPER_MEMORY = 5;

Regs Dos(uint16_t ax, uint16_t bx = 0) {
    Regs r{};
    r.ax = ax;
    r.bx = bx;
    r.ds = r.es = DataSegment();
    Interrupt(DOS_INTERRUPT, r);
    return r;
}

bool Refused(const Regs& r) { return (r.flags & FLAG_CF) != 0; }

// The PSP and the code-segment header's paragraphs.
constexpr uint16_t PROGRAM_BLOCK_MINIMUM = CODE_SEGMENT_ABOVE_PSP + (sizeof(CodeHeader) + 15) / 16;

// A candidate segment that carries the identifier and a genuine PSP link.
bool IsProgramCopy(uint16_t x, uint16_t id0, uint16_t id1) {
    return PeekWord(x, HEADER_SIGNATURE) == CODE_SIGNATURE && PeekWord(x, HEADER_IDENTIFIER) == id0 &&
           PeekWord(x, HEADER_IDENTIFIER + 2) == id1 && static_cast<uint16_t>(PeekWord(x, HEADER_PSP_PLUS_8) + 8) == x;
}

}  // namespace

MemoryChain::MemoryChain() : next_(0), linked_(false), ended_(false) {
    const Regs link = Dos(GET_UPPER_LINK);
    if (!(link.flags & FLAG_CF) && Lo(link.ax) == 0) {
        linked_ = !(Dos(SET_UPPER_LINK, 1).flags & FLAG_CF);
    }
    const Regs list = Dos(GET_LIST_OF_LISTS);
    next_ = PeekWord(list.es, static_cast<uint16_t>(list.bx + LIST_FIRST_MCB));
}

MemoryChain::~MemoryChain() {
    if (linked_) Dos(SET_UPPER_LINK, 0);
}

bool MemoryChain::Next(MemoryBlock& block) {
    if (ended_) return false;
    const uint8_t type = PeekByte(next_, MCB_TYPE);
    if (type != MCB_MIDDLE && type != MCB_LAST) {
        ended_ = true;
        return false;
    }
    block = {next_, type, PeekWord(next_, MCB_OWNER), PeekWord(next_, MCB_SIZE)};
    const uint16_t following = static_cast<uint16_t>(next_ + 1 + block.size);
    // A last block, or one whose size would wrap past 1 MB, ends the walk.
    ended_ = type == MCB_LAST || following <= next_;
    next_ = following;
    return true;
}

uint16_t FindProgramCopy(uint16_t id0, uint16_t id1) {
    const uint16_t cs = CodeSegment();
    MemoryChain chain;
    for (MemoryBlock block; chain.Next(block);) {
        const uint16_t psp = static_cast<uint16_t>(block.mcb + 1);
        const uint16_t x = static_cast<uint16_t>(psp + CODE_SEGMENT_ABOVE_PSP);
        if (block.owner != psp || block.size < PROGRAM_BLOCK_MINIMUM || x == cs) continue;
        if (IsProgramCopy(x, id0, id1)) return x;
    }
    return 0;
}

namespace {

// DOS's allocation of `paragraphs` (INT 21h 48h) from upper memory only: the
// link switched on and the strategy set to "upper only" for the call, both
// put back afterwards. False when DOS is older than 5 or refuses the link or
// the strategy (no upper memory); else `got` holds what 48h answered.
bool AllocateFromUpperMemory(uint16_t paragraphs, Regs& got) {
    if (DosMajorVersion() < FIRST_DOS_WITH_UPPER_MEMORY) return false;
    const Regs strategy = Dos(GET_STRATEGY), link = Dos(GET_UPPER_LINK);
    if (Refused(strategy) || Refused(link)) return false;
    bool asked = false;
    if (!Refused(Dos(SET_UPPER_LINK, 1))) {
        if (!Refused(Dos(SET_STRATEGY, UPPER_ONLY_FIRST_FIT))) {
            got = Dos(ALLOCATE, paragraphs);
            asked = true;
            Dos(SET_STRATEGY, strategy.ax);
        }
        Dos(SET_UPPER_LINK, Lo(link.ax));
    }
    return asked;
}

}  // namespace

uint16_t AllocateUpperBlock(uint16_t paragraphs) {
    Regs got{};
    if (!AllocateFromUpperMemory(paragraphs, got) || Refused(got)) return 0;
    // A DOS that ignores the strategy's upper bits hands out conventional
    // memory: that block is no use here.
    if (got.ax < UPPER_MEMORY_START) {
        Regs r{};
        r.ax = FREE;
        r.ds = DataSegment();
        r.es = got.ax;
        Interrupt(DOS_INTERRUPT, r);
        return 0;
    }
    return got.ax;
}

void GatherFreeUpperMemory() {
    Regs got{};
    AllocateFromUpperMemory(0xFFFF, got);  // more than there is: refused
}
