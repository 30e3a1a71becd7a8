// DOS's INT 21h: the dispatch of its functions to the parts of DOS that
// serve them, the process that runs (its PSP and DTA), a program's end, and
// what the programs wrote to the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_psp.h"

namespace pcsim::detail {

struct Core;
struct DosCall;

// Each function goes, in turn, to the groups that know it: the ones kept
// here (console output, vectors, the process, files by name and by handle,
// memory) and the components of the rest of DOS (console input, Ctrl-Break,
// critical errors). The files, the memory blocks and the CPU are reached
// through the core.
class Dos {
public:
    explicit Dos(Core& core) : c_(core) {}

    // DOS's handlers, its own PSP, the memory chains and the list of lists.
    void Init();
    void Service();  // INT 21h
    // Ends the current program: type 0 normal, 1 Ctrl-Break, 2 critical
    // error (3, resident, follows from resident).
    void Terminate(uint8_t code, bool resident, uint16_t keepParagraphs, uint8_t type = 0);
    // A character to the console: kept in the output and shown through the BIOS.
    void ConsoleWrite(uint8_t ch);
    std::string& Output() { return output_; }  // written to handles 1 and 2

    uint16_t CurrentPsp() const { return currentPsp_; }
    void SetCurrentPsp(uint16_t psp) { currentPsp_ = psp; }
    uint16_t DtaSegment() const { return dtaSeg_; }
    uint16_t DtaOffset() const { return dtaOff_; }
    // A program starts: its PSP is the current one, its DTA at PSP:0080h.
    void StartProcess(uint16_t psp);

    // A NUL-terminated string in guest memory, up to max characters.
    std::string ReadString(uint16_t seg, uint16_t off, size_t max = 128) const;

private:
    // The groups of INT 21h functions; each answers false for a function it
    // does not know.
    bool ConsoleAndProcess(const DosCall& call);
    bool NamedFiles(const DosCall& call);
    bool Handles(const DosCall& call);
    bool MemoryFunctions(const DosCall& call);
    void Unsupported(uint8_t ah, uint16_t ax);  // ends the run with an error naming the function

    Core& c_;
    uint16_t currentPsp_ = 0;                         // set by Init: DOS's own
    uint16_t dtaSeg_ = 0, dtaOff_ = PSP_DEFAULT_DTA;  // the disk transfer address
    std::string output_;
    uint16_t lastExit_ = 0;  // function 4Dh: the type in the high byte, the code in the low
};

}  // namespace pcsim::detail
