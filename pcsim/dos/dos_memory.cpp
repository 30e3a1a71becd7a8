// DOS memory: memory control blocks in guest memory ('M' or 'Z', owner,
// size in paragraphs, 8-byte name), one chain in conventional memory and one
// in the upper range C000h-EFFFh. Programs walk these blocks themselves, so
// they are kept exactly in DOS's format. DOS's own block at 9FFFh stands
// between them: linking upper memory (INT 21h 5803h) turns the conventional
// chain's last 'Z' into 'M', so that the chain goes on through it.
#include "pcsim/dos/dos_memory.h"

#include <cstring>

#include "pcsim/core.h"
#include "platform/dos_mcb.h"

namespace pcsim::detail {
namespace {

struct McbRef {
    Core& c;
    uint16_t seg;
    uint8_t& type() { return c.Byte(seg, MCB_TYPE); }
    uint16_t owner() const { return c.Word(seg, MCB_OWNER); }
    void setOwner(uint16_t v) { c.SetWord(seg, MCB_OWNER, v); }
    uint16_t size() const { return c.Word(seg, MCB_SIZE); }
    void setSize(uint16_t v) { c.SetWord(seg, MCB_SIZE, v); }
    uint16_t next() const { return uint16_t(seg + 1 + size()); }
};

uint16_t ChainStart(uint16_t mcb) { return mcb >= kUpperMcb ? kUpperMcb : kFirstMcb; }

}  // namespace

std::vector<Mcb> DosMemory::Chain(uint16_t first) const {
    std::vector<Mcb> out;
    uint16_t seg = first;
    for (int guard = 0; guard < 4096; guard++) {
        uint32_t a = uint32_t(seg) << 4;
        char type = char(c_.memory[a]);
        if (type != MCB_MIDDLE && type != MCB_LAST) break;
        Mcb m{seg, type, c_.Word(seg, MCB_OWNER), c_.Word(seg, MCB_SIZE), {}};
        for (int i = 0; i < MCB_NAME_BYTES && c_.memory[a + MCB_NAME + i]; i++)
            m.name += char(c_.memory[a + MCB_NAME + i]);
        out.push_back(m);
        if (type == MCB_LAST) break;
        seg = uint16_t(seg + 1 + m.size);
    }
    return out;
}

bool DosMemory::IsMcb(uint16_t mcb) const {
    for (const Mcb& m : Chain(ChainStart(mcb)))
        if (m.segment == mcb) return true;
    return false;
}

void DosMemory::Coalesce(uint16_t first) {
    uint16_t seg = first;
    for (int guard = 0; guard < 4096; guard++) {
        McbRef m{c_, seg};
        if (m.type() != MCB_MIDDLE) return;
        McbRef n{c_, m.next()};
        if (m.owner() == 0 && n.owner() == 0 && (n.type() == MCB_MIDDLE || n.type() == MCB_LAST)) {
            m.setSize(uint16_t(m.size() + 1 + n.size()));
            m.type() = n.type();
            continue;
        }
        seg = m.next();
    }
}

namespace {

// Cuts the block down to paragraphs; the rest becomes a free block.
void Split(Core& c, uint16_t mcb, uint16_t paragraphs) {
    McbRef m{c, mcb};
    if (m.size() <= paragraphs) return;
    uint16_t restSeg = uint16_t(mcb + 1 + paragraphs);
    McbRef rest{c, restSeg};
    rest.type() = m.type();
    rest.setOwner(0);
    rest.setSize(uint16_t(m.size() - paragraphs - 1));
    std::memset(&c.Byte(restSeg, MCB_RESERVED), 0, MCB_BYTES - MCB_RESERVED);  // reserved bytes and name
    m.type() = MCB_MIDDLE;
    m.setSize(paragraphs);
}

}  // namespace

void DosMemory::LinkUpperMemory(bool on) {
    if (!c_.profile.upperMemoryBlocks) return;
    for (const Mcb& m : Chain(kFirstMcb)) {
        if (uint16_t(m.segment + 1 + m.size) != kUpperLinkMcb) continue;
        c_.Byte(m.segment, MCB_TYPE) = on ? MCB_MIDDLE : MCB_LAST;
        upperLinked_ = on;
        return;
    }
}

void DosMemory::StartLoadingHigh() {
    restoreLinkAtExit_ = upperLinked_ ? 1 : 0;
    LinkUpperMemory(true);
}

void DosMemory::EndLoadingHigh() {
    if (restoreLinkAtExit_ < 0) return;
    LinkUpperMemory(restoreLinkAtExit_ == 1);
    restoreLinkAtExit_ = -1;
}

uint16_t DosMemory::AllocateBlock(uint16_t paragraphs, uint16_t owner, bool upper, Fit fit, uint16_t* available) {
    if (upper && !c_.profile.upperMemoryBlocks) {
        if (available) *available = 0;
        return 0;
    }
    uint16_t first = upper ? kUpperMcb : kFirstMcb;
    Coalesce(first);
    const Mcb* chosen = nullptr;
    std::vector<Mcb> chain = Chain(first);
    uint16_t most = 0;
    for (const Mcb& m : chain) {
        if (!upper && m.segment >= kUpperLinkMcb) break;  // a linked chain goes on into upper memory
        if (m.owner != 0) continue;
        most = std::max(most, m.size);
        if (m.size < paragraphs) continue;
        bool better = !chosen || fit == Fit::Last || (fit == Fit::Best && m.size < chosen->size) ||
                      (fit == Fit::Largest && m.size > chosen->size);
        if (better) chosen = &m;
        if (fit == Fit::First) break;
    }
    if (available) *available = most;
    if (!chosen) return 0;
    uint16_t mcb = chosen->segment;
    if (fit == Fit::Last && chosen->size > paragraphs) {
        // From the top of the block: the free rest stays in front.
        Split(c_, mcb, uint16_t(chosen->size - paragraphs - 1));
        mcb = uint16_t(mcb + chosen->size - paragraphs);
    } else if (fit != Fit::Largest) {
        Split(c_, mcb, paragraphs);
    }
    McbRef{c_, mcb}.setOwner(owner);
    return uint16_t(mcb + 1);
}

uint16_t DosMemory::AllocateForProgram(uint16_t paragraphs, uint16_t owner, uint16_t* available) {
    static constexpr Fit kFits[] = {Fit::First, Fit::Best, Fit::Last};
    Fit fit = kFits[std::min(strategy_ & DOS_FIT_MASK, int(DOS_FIT_LAST))];
    // Upper memory only while it is linked.
    bool upperFirst = upperLinked_ && (strategy_ & DOS_FIT_UPPER_MASK);
    uint16_t upperAvailable = 0;
    if (upperFirst) {
        if (uint16_t seg = AllocateBlock(paragraphs, owner, true, fit, &upperAvailable)) return seg;
        if (strategy_ & DOS_FIT_UPPER_ONLY) {
            *available = upperAvailable;
            return 0;
        }
    }
    uint16_t seg = AllocateBlock(paragraphs, owner, false, fit, available);
    *available = std::max(*available, upperAvailable);
    return seg;
}

// As DOS does, a freed block stays apart from free neighbours until DOS next
// looks for memory in its chain (AllocateBlock, ResizeBlock).
int DosMemory::FreeBlock(uint16_t segment) {
    uint16_t mcb = uint16_t(segment - 1);
    if (!IsMcb(mcb)) return DOS_INVALID_BLOCK;
    McbRef{c_, mcb}.setOwner(0);
    std::memset(&c_.Byte(mcb, MCB_NAME), 0, MCB_NAME_BYTES);
    return 0;
}

int DosMemory::ResizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t* available) {
    uint16_t mcb = uint16_t(segment - 1);
    if (!IsMcb(mcb)) return DOS_INVALID_BLOCK;
    Coalesce(ChainStart(mcb));
    McbRef m{c_, mcb};
    uint32_t total = m.size();
    McbRef n{c_, m.next()};
    bool nextFree = m.type() == MCB_MIDDLE && n.owner() == 0;
    if (nextFree) total += 1u + n.size();
    if (paragraphs > total) {
        if (available) *available = uint16_t(total);
        return DOS_NOT_ENOUGH_MEMORY;
    }
    if (paragraphs > m.size()) {
        m.type() = n.type();
        m.setSize(uint16_t(total));
    }
    Split(c_, mcb, paragraphs);
    Coalesce(ChainStart(mcb));
    return 0;
}

// A program's end: its blocks are freed and joined with their free
// neighbours, in the chains that held them only (the shell's next start
// would join them in DOS); free blocks elsewhere stay as they were.
void DosMemory::FreeOwnedBy(uint16_t psp) {
    for (uint16_t first : {kFirstMcb, kUpperMcb}) {
        if (first == kUpperMcb && !c_.profile.upperMemoryBlocks) break;
        bool freed = false;
        for (const Mcb& m : Chain(first))
            if (m.owner == psp && (first == kUpperMcb || m.segment < kUpperLinkMcb)) {
                McbRef{c_, m.segment}.setOwner(0);
                std::memset(&c_.Byte(m.segment, MCB_NAME), 0, MCB_NAME_BYTES);
                freed = true;
            }
        if (freed) Coalesce(first);
    }
}

}  // namespace pcsim::detail
