// Critical errors as DOS raises them through INT 24h (a floppy drive without
// a diskette, a write to a write-protected one), DOS's prompt for the other
// diskette of a phantom drive, and the last error of function 59h.
#pragma once

#include <cstdint>

namespace pcsim::detail {

struct Core;
struct DosCall;

// A critical error for INT 24h: AH (the operation, the answers allowed), AL
// the drive, DI the error.
struct CriticalError {
    uint8_t ah = 0, drive = 0, code = 0;
};

// Before a call touches a floppy drive DOS asks DriveReady; when it is not,
// the ROM's INT 21h entry calls INT 24h and hands each step to this class
// (DueService, Enter, Answered, Result; Prompt and Key for DOS's own
// handler). The drives themselves (FloppyDrives), the console and the
// program's end are reached through the core.
class DosCritical {
public:
    explicit DosCritical(Core& core) : c_(core) {}

    // False when the call cannot be made now: it waits for the prompt's
    // key, or INT 24h is to be called (ZF clear in both cases); a function
    // INT 24h may not call ends the run with an error.
    bool DriveReady(const DosCall& call);
    void DueService();                    // the ROM asks: ZF clear when INT 24h is to be called
    void Enter();                         // the registers INT 24h gets
    void Answered();                      // INT 24h came back with its answer in AL
    void Result();                        // the call's result; ZF clear: made again (Retry)
    void Prompt();                        // DOS's INT 24h: the message and the question
    void Key();                           // a key for the question: ZF clear while no answer
    bool Functions(const DosCall& call);  // 440Eh/440Fh, 59h

    // INT 24h runs: DOS takes only functions 01h-0Ch, 30h and 59h.
    bool InHandler() const { return inHandler_; }
    // A call ended with a DOS error code: what function 59h gives.
    void NoteError(uint16_t error) { lastError_ = error; }
    // The program ended: a handler that never came back, and a prompt for a
    // diskette, leave with it.
    void ProgramEnded() {
        inHandler_ = false;
        swapPrompted_ = -1;
    }

private:
    Core& c_;
    int swapPrompted_ = -1;   // the letter whose diskette DOS asked for, while it waits for the key
    bool due_ = false;        // the call in progress stops for INT 24h
    bool inHandler_ = false;  // INT 24h runs
    CriticalError error_;     // the one INT 24h is called for
    uint8_t answer_ = 0;      // what it answered, as DOS takes it
    uint16_t lastError_ = 0;  // function 59h
};

}  // namespace pcsim::detail
