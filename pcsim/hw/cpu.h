// The processor: Unicorn in 16-bit real mode over the machine's memory, run
// in slices of counted instructions, with the CPU's own INT (so that guest
// programs can hook and chain any vector) and its halt.
#pragma once

#include <unicorn/unicorn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pcsim::detail {

struct Core;

// Counts every instruction it runs (virtual time is made of them) and the
// guest's stores into video memory. Software interrupts and I/O ports go to
// the core, which hands them to the services and devices.
class Cpu {
public:
    Cpu(Core& core, std::vector<uint8_t>& memory);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    uint16_t Reg16(int reg) const;
    void SetReg16(int reg, uint16_t value);
    void SetReg32(int reg, uint32_t value);
    uint32_t Flags() const;
    void SetFlags(uint32_t flags);
    void Push(uint16_t value);
    void EnterVector(uint8_t vector);            // the CPU's INT: push FLAGS, CS, IP; IVT jump
    void SetCallerFlag(uint16_t mask, bool on);  // in the FLAGS word the INT pushed

    // The registers around a host-issued interrupt.
    void SaveContext();
    void RestoreContext();
    // Host writes of code: what was translated there is dropped.
    void FlushCode(uint32_t begin, uint32_t end);

    // How a slice ended: its budget was spent (or an interrupt held for IF
    // may now be taken), a service stopped it (the core holds the result),
    // the CPU halted, or an error (the text in *error).
    enum class SliceEnd { Budget, Service, Halt, Error };
    // Runs from linear for up to budget instructions (budget 1: one block);
    // holdIrq: an interrupt waits for IF, so the slice ends once IF is set.
    // mayRenew: the CPU may be replaced first (not inside a host-issued
    // interrupt, whose saved registers belong to this one).
    SliceEnd RunSlice(uint32_t linear, uint64_t budget, bool holdIrq, bool mayRenew, std::string* error);
    // A service decided the run's result: the slice ends after it.
    void StopForService();

    // True when the instruction that ends just before linear is STI, MOV SS or
    // POP SS: the CPU takes no interrupt before the next instruction.
    bool InInterruptShadow(uint32_t linear) const;
    // The CPU is elsewhere now (the idle loop, a program's start): the last
    // block it ran tells nothing of a shadow.
    void ForgetLastBlock() { lastBlockSize_ = 0; }

    // The halt: whether the CPU waits in HLT, and whether that HLT waits for
    // a key (the INT 15h AX=9002h announcement holds for the next HLT).
    struct Halt {
        bool halted = false, waitsForKey = false;
    };
    Halt HaltState() const { return halt_; }
    void SetHaltState(Halt halt) { halt_ = halt; }
    bool Halted() const { return halt_.halted; }
    void Wake() { halt_ = Halt{}; }
    void AnnounceKeyWait(bool on) { keyWaitAnnounced_ = on; }

    uint64_t Executed() const { return executed_; }  // instructions run
    uint64_t VideoStores() const { return videoStores_; }
    void AddVideoStores(uint64_t stores) { videoStores_ += stores; }

    // Instructions in the code (translated blocks are counted once each).
    static uint32_t BlockInstructions(const uint8_t* code, uint32_t size);
    static uint32_t LastInstructionOffset(const uint8_t* code, uint32_t size);

    // The hooks' way in.
    void OnBlock(uint64_t address, uint32_t size);
    void OnTranslation();
    void OnVideoStore() { videoStores_++; }

private:
    void Open();   // the engine over memory, with every hook
    void Renew();  // a new engine with the same registers

    Core& c_;
    std::vector<uint8_t>& memory_;
    uc_engine* uc_ = nullptr;
    uc_context* savedContext_ = nullptr;  // the registers around a host-issued interrupt
    uint64_t executed_ = 0;
    uint64_t videoStores_ = 0;
    // Blocks the CPU translated since it last dropped its translations. Code
    // that writes code makes it translate again and again, and the space of
    // the old translations is only reused after a flush of them all.
    uint64_t translations_ = 0;
    // The slice in progress: instructions run and allowed, where the budget
    // stopped it, and why it stopped.
    uint64_t sliceCount_ = 0, sliceBudget_ = 0;
    uint64_t stopAddress_ = 0;
    bool budgetStop_ = false;
    bool serviceStop_ = false;
    bool irqWaiting_ = false;  // an interrupt is held until IF is set
    struct BlockEntry {
        uint32_t address = ~0u, size = 0, count = 0, generation = 0;
    };
    std::vector<BlockEntry> blockCache_;  // instructions per block, direct-mapped by address
    uint32_t cacheGeneration_ = 1;        // entries of older generations are stale
    uint32_t lastBlockStart_ = 0, lastBlockSize_ = 0;
    Halt halt_;
    bool keyWaitAnnounced_ = false;  // INT 15h AX=9002h: the next HLT waits for a key
};

}  // namespace pcsim::detail
