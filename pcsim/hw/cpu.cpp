// The CPU: Unicorn in 16-bit real mode, stepped in slices of counted
// instructions. Software interrupts are done here as the CPU does them (push
// FLAGS, CS, IP; clear IF and TF; jump through the IVT) so that guest programs
// can hook and chain any vector; the core decides which ("int 0FFh" inside
// the ROM segment reaches a host service instead).
#include "pcsim/hw/cpu.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "pcsim/core.h"
#include "platform/cpu_flags.h"
#include "platform/interrupt_vectors.h"
#include "platform/video.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_IF;
using platform::FLAG_TF;
constexpr uint64_t kNever = 0x200000;  // an address no code runs at
constexpr size_t kBlockCacheSize = 1 << 16;
// Translations before the CPU is renewed: a few MB of its code buffer.
constexpr uint64_t kTranslationsPerRenewal = 20'000;

// Opcodes the interrupt logic looks at: STI, POP SS and MOV Sreg, r/m16 hold
// the next interrupt off for one instruction (with MOV, when its ModRM reg
// field names SS); HLT waits for one.
constexpr uint8_t kOpSti = 0xFB, kOpPopSs = 0x17, kOpMovSreg = 0x8E, kOpHlt = 0xF4;
constexpr uint8_t kSregSs = 2;

void BlockHook(uc_engine*, uint64_t address, uint32_t size, void* user) {
    static_cast<Cpu*>(user)->OnBlock(address, size);
}
void InterruptHook(uc_engine*, uint32_t vector, void* user) { static_cast<Core*>(user)->OnInterrupt(vector); }
uint32_t InHook(uc_engine*, uint32_t port, int size, void* user) {
    auto* core = static_cast<Core*>(user);
    uint32_t value = 0;
    for (int i = 0; i < size; i++) value |= uint32_t(core->PortIn(uint16_t(port + i))) << (8 * i);
    return value;
}
void OutHook(uc_engine*, uint32_t port, int size, uint32_t value, void* user) {
    auto* core = static_cast<Core*>(user);
    for (int i = 0; i < size; i++) core->PortOut(uint16_t(port + i), uint8_t(value >> (8 * i)));
}
// Called for each new link between translated blocks, which is once for
// each block translated.
void TranslationHook(uc_engine*, uc_tb*, uc_tb*, void* user) { static_cast<Cpu*>(user)->OnTranslation(); }
void VideoWriteHook(uc_engine*, uc_mem_type, uint64_t, int, int64_t, void* user) {
    static_cast<Cpu*>(user)->OnVideoStore();
}

}  // namespace

Cpu::Cpu(Core& core, std::vector<uint8_t>& memory) : c_(core), memory_(memory) { Open(); }

Cpu::~Cpu() {
    if (savedContext_) uc_context_free(savedContext_);
    if (uc_) uc_close(uc_);
}

void Cpu::Open() {
    if (uc_open(UC_ARCH_X86, UC_MODE_16, &uc_) != UC_ERR_OK) throw std::runtime_error("pcsim: uc_open failed");
    uc_mem_map_ptr(uc_, 0, kMemorySize, UC_PROT_ALL, memory_.data());
    blockCache_.assign(kBlockCacheSize, BlockEntry{});
    // Every hook is installed before the first start.
    uc_hook h;
    uc_hook_add(uc_, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(BlockHook), this, 1, 0);
    uc_hook_add(uc_, &h, UC_HOOK_INTR, reinterpret_cast<void*>(InterruptHook), &c_, 1, 0);
    uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(InHook), &c_, 1, 0, UC_X86_INS_IN);
    uc_hook_add(uc_, &h, UC_HOOK_INSN, reinterpret_cast<void*>(OutHook), &c_, 1, 0, UC_X86_INS_OUT);
    uc_hook_add(uc_, &h, UC_HOOK_EDGE_GENERATED, reinterpret_cast<void*>(TranslationHook), this, 1, 0);
    uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE, reinterpret_cast<void*>(VideoWriteHook), this, MONO_VIDEO_SEGMENT * 16u,
                VIDEO_MEMORY_END_SEGMENT * 16u - 1);
}

uint16_t Cpu::Reg16(int reg) const {
    uint16_t v = 0;
    uc_reg_read(uc_, reg, &v);
    return v;
}

void Cpu::SetReg16(int reg, uint16_t value) { uc_reg_write(uc_, reg, &value); }

void Cpu::SetReg32(int reg, uint32_t value) { uc_reg_write(uc_, reg, &value); }

uint32_t Cpu::Flags() const {
    uint32_t f = 0;
    uc_reg_read(uc_, UC_X86_REG_EFLAGS, &f);
    return f;
}

void Cpu::SetFlags(uint32_t flags) { uc_reg_write(uc_, UC_X86_REG_EFLAGS, &flags); }

void Cpu::Push(uint16_t value) {
    uint16_t sp = uint16_t(Reg16(UC_X86_REG_SP) - 2);
    SetReg16(UC_X86_REG_SP, sp);
    c_.SetWord(Reg16(UC_X86_REG_SS), sp, value);
}

void Cpu::EnterVector(uint8_t vector) {
    uint32_t flags = Flags();
    Push(uint16_t(flags));
    Push(Reg16(UC_X86_REG_CS));
    Push(Reg16(UC_X86_REG_IP));
    SetFlags(flags & ~uint32_t(FLAG_IF | FLAG_TF));
    SetReg16(UC_X86_REG_CS, c_.Word(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(vector) + 2)));
    SetReg16(UC_X86_REG_IP, c_.Word(VECTOR_TABLE_SEGMENT, VectorOffset(vector)));
}

void Cpu::SetCallerFlag(uint16_t mask, bool on) {
    uint16_t ss = Reg16(UC_X86_REG_SS), sp = Reg16(UC_X86_REG_SP);
    uint16_t f = c_.Word(ss, uint16_t(sp + 4));
    c_.SetWord(ss, uint16_t(sp + 4), on ? uint16_t(f | mask) : uint16_t(f & ~mask));
}

void Cpu::SaveContext() {
    if (!savedContext_) uc_context_alloc(uc_, &savedContext_);
    uc_context_save(uc_, savedContext_);
}

void Cpu::RestoreContext() { uc_context_restore(uc_, savedContext_); }

void Cpu::StopForService() {
    serviceStop_ = true;
    uc_emu_stop(uc_);
}

void Cpu::FlushCode(uint32_t begin, uint32_t end) {
    if (end <= begin) return;
    uc_ctl_remove_cache(uc_, begin, end);
    cacheGeneration_++;
}

void Cpu::OnTranslation() {
    if (++translations_ >= kTranslationsPerRenewal) sliceBudget_ = 0;  // stop at the next block
}

// Unicorn never reuses the space of translations it dropped because the code
// was written (a flush of all translations does not give it back either), so
// a program that writes code would make it grow without end. A new CPU with
// the same registers starts with an empty code buffer.
void Cpu::Renew() {
    static constexpr int kRegisters[] = {
        UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX,    UC_X86_REG_ESI, UC_X86_REG_EDI,
        UC_X86_REG_EBP, UC_X86_REG_ESP, UC_X86_REG_EIP, UC_X86_REG_EFLAGS, UC_X86_REG_CS,  UC_X86_REG_DS,
        UC_X86_REG_ES,  UC_X86_REG_SS,  UC_X86_REG_FS,  UC_X86_REG_GS,
    };
    uint32_t values[std::size(kRegisters)];
    for (size_t i = 0; i < std::size(kRegisters); i++) {
        values[i] = 0;
        uc_reg_read(uc_, kRegisters[i], &values[i]);
    }
    uc_close(uc_);
    Open();
    for (size_t i = 0; i < std::size(kRegisters); i++) uc_reg_write(uc_, kRegisters[i], &values[i]);
    translations_ = 0;
}

void Cpu::OnBlock(uint64_t address, uint32_t size) {
    // A held interrupt is taken at the first block boundary with IF set.
    if (sliceCount_ >= sliceBudget_ || (irqWaiting_ && (Flags() & FLAG_IF))) {
        budgetStop_ = true;
        stopAddress_ = address;
        uc_emu_stop(uc_);
        return;
    }
    uint32_t a = uint32_t(address);
    BlockEntry& e = blockCache_[(a ^ (a >> 12) ^ size) & (kBlockCacheSize - 1)];
    if (e.address != a || e.size != size || e.generation != cacheGeneration_) {
        uint32_t avail = a < kMemorySize ? std::min<uint32_t>(size, kMemorySize - a) : 0;
        e = BlockEntry{a, size, avail ? BlockInstructions(&memory_[a], avail) : 1, cacheGeneration_};
    }
    sliceCount_ += e.count;
    executed_ += e.count;
    lastBlockStart_ = a;
    lastBlockSize_ = size;
}

bool Cpu::InInterruptShadow(uint32_t linear) const {
    if (lastBlockSize_ == 0 || lastBlockStart_ + lastBlockSize_ != linear || linear > kMemorySize) return false;
    const uint8_t* insn = &memory_[lastBlockStart_ + LastInstructionOffset(&memory_[lastBlockStart_], lastBlockSize_)];
    return insn[0] == kOpSti || insn[0] == kOpPopSs || (insn[0] == kOpMovSreg && ((insn[1] >> 3) & 7) == kSregSs);
}

// The slice ends early at a service call that stops the run, or at HLT.
Cpu::SliceEnd Cpu::RunSlice(uint32_t linear, uint64_t budget, bool holdIrq, bool mayRenew, std::string* error) {
    if (translations_ >= kTranslationsPerRenewal && mayRenew) Renew();
    irqWaiting_ = holdIrq;
    sliceCount_ = 0;
    sliceBudget_ = budget;
    budgetStop_ = false;
    serviceStop_ = false;
    const uc_err err = uc_emu_start(uc_, linear, kNever, 0, 0);
    irqWaiting_ = false;
    if (budgetStop_) {
        const uint16_t ncs = Reg16(UC_X86_REG_CS);
        SetReg16(UC_X86_REG_IP, uint16_t(stopAddress_ - (uint32_t(ncs) << 4)));
    }
    if (err != UC_ERR_OK) {
        char text[128];
        snprintf(text, sizeof text, "CPU stopped: %s at %04X:%04X", uc_strerror(err), Reg16(UC_X86_REG_CS),
                 Reg16(UC_X86_REG_IP));
        *error = text;
        return SliceEnd::Error;
    }
    if (serviceStop_) {
        serviceStop_ = false;
        return SliceEnd::Service;
    }
    if (budgetStop_) return SliceEnd::Budget;
    const uint32_t at = (uint32_t(Reg16(UC_X86_REG_CS)) << 4) + Reg16(UC_X86_REG_IP);
    if (at > 0 && at <= kMemorySize && memory_[at - 1] == kOpHlt) {
        halt_.halted = true;
        halt_.waitsForKey = keyWaitAnnounced_;  // an announcement holds for one HLT
        keyWaitAnnounced_ = false;
        return SliceEnd::Halt;
    }
    char text[96];
    snprintf(text, sizeof text, "CPU stopped unexpectedly at %04X:%04X", Reg16(UC_X86_REG_CS), Reg16(UC_X86_REG_IP));
    *error = text;
    return SliceEnd::Error;
}

}  // namespace pcsim::detail
