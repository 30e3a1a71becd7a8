// Floppy drives and critical errors. Before a call touches a floppy drive,
// DOS asks for the other diskette when the drive has two letters and the
// program turned to the other one; a drive without a diskette, or a write to
// a write-protected one, is a critical error: the ROM's INT 21h entry calls
// INT 24h with the caller's registers saved on its stack, and the answer
// decides: Retry makes the call again, Fail ends it with error 83, Ignore
// (for handle reads and writes only) as if it was done, Abort ends the
// program (type 2 for function 4Dh). While INT 24h runs, DOS takes only
// functions 01h-0Ch, 30h and 59h.
#include "pcsim/dos/dos_critical.h"

#include <cstring>

#include "pcsim/core.h"
#include "pcsim/dos/dos_tables.h"
#include "platform/cpu_flags.h"
#include "platform/dos_critical.h"
#include "platform/dos_functions.h"

namespace pcsim::detail {
namespace {

using platform::FLAG_CF;
using platform::FLAG_ZF;

// The floppy drives' block device header, for BP:SI of INT 24h.
constexpr uint16_t kFloppyHeaderOffset = 0x0090;  // in DOS's segment, behind the list of lists
// Function 59h's code of a critical error: 19 (write-protected) and on, by DI.
constexpr uint16_t kFirstCriticalError = 19;

// What a call does to a drive: which one (0 A:, -1 none known) and whether
// it writes there, and with a handle (the file's data) or by name.
struct DriveUse {
    int drive = -1;
    bool write = false;
    bool data = false;
    bool fat = false;
};

int DriveOfName(const std::string& name) {
    if (name.size() >= 2 && name[1] == ':') return std::toupper(static_cast<unsigned char>(name[0])) - 'A';
    return 2;  // the current drive: C:
}

void SetZf(Core& c, bool on) { c.cpu.SetFlags(on ? c.cpu.Flags() | FLAG_ZF : c.cpu.Flags() & ~uint32_t(FLAG_ZF)); }

bool CriticalAllowed(uint8_t ah) {
    switch (ah) {
    case DOS_FN_VERSION:
    case DOS_FN_EXTENDED_ERROR: return true;
    default: return ah >= DOS_FN_READ_CHARACTER && ah <= DOS_FN_FLUSH_AND_READ;
    }
}

}  // namespace

namespace {

DriveUse DriveUsed(Core& c, const DosCall& call) {
    DriveUse use;
    switch (call.ah) {
    case DOS_FN_FREE_SPACE:
        use.drive = (call.dx & 0xFF) ? (call.dx & 0xFF) - 1 : 2;
        use.fat = true;
        return use;
    case DOS_FN_CREATE:
    case DOS_FN_DELETE:
    case DOS_FN_RENAME:
    case DOS_FN_CREATE_UNIQUE: use.write = true; [[fallthrough]];
    case DOS_FN_OPEN:
    case DOS_FN_FIND_FIRST: use.drive = DriveOfName(call.Name()); return use;
    case DOS_FN_ATTRIBUTES:
        use.drive = DriveOfName(call.Name());
        use.write = call.al == 1;
        return use;
    case DOS_FN_READ:
    case DOS_FN_WRITE: {
        const int index = c.files.SftIndex(call.bx);
        if (index < 0 || c.files.File(index).fd < 0 || call.cx == 0) return use;
        use.drive = c.files.File(index).dosPath[0] - 'A';
        use.write = call.ah == DOS_FN_WRITE;
        use.data = true;
        return use;
    }
    default: return use;
    }
}

}  // namespace

bool DosCritical::DriveReady(const DosCall& call) {
    if (inHandler_ && !CriticalAllowed(call.ah)) {
        char text[128];
        snprintf(text, sizeof text,
                 "INT 21h function %02Xh inside the critical-error handler (DOS takes only 01h-0Ch, 30h and 59h there)",
                 call.ah);
        c_.Fail(text);
        return false;
    }
    if (c_.profile.floppyDrives == 0) return true;  // drive C: is always ready
    const DriveUse use = DriveUsed(c_, call);
    const int unit = c_.floppies.Unit(use.drive);
    if (unit < 0) return true;
    if (c_.profile.floppyDrives == 1 && use.drive + 1 != c_.floppies.PhantomLetter()) {
        // DOS's prompt, once; any key means the other diskette is in.
        const char letter = char('A' + use.drive);
        if (swapPrompted_ != use.drive + 1) {
            swapPrompted_ = use.drive + 1;
            const std::string text =
                std::string("\r\nInsert diskette for drive ") + letter + ": and press any key when ready\r\n\r\n";
            for (char ch : text) c_.dos.ConsoleWrite(uint8_t(ch));
        }
        if (!c_.keyboard.NextKey(true, true)) {
            SetZf(c_, false);  // waits for the key, then the call is made again
            return false;
        }
        swapPrompted_ = -1;
        c_.floppies.SetPhantomLetter(uint8_t(use.drive + 1));
    }
    const std::optional<Diskette>& disk = c_.floppies.Disk(unit);
    const bool notReady = !disk;
    if (!notReady && !(use.write && disk->writeProtected)) return true;
    uint8_t ah = DOS_CRITICAL_FAIL_ALLOWED | DOS_CRITICAL_RETRY_ALLOWED;
    if (use.write) ah |= DOS_CRITICAL_WRITE;
    ah |= use.data ? DOS_CRITICAL_AREA_DATA : use.fat ? DOS_CRITICAL_AREA_FAT : DOS_CRITICAL_AREA_DIRECTORY;
    if (use.data) ah |= DOS_CRITICAL_IGNORE_ALLOWED;
    error_ = CriticalError{ah, uint8_t(use.drive), notReady ? DOS_CRITICAL_NOT_READY : DOS_CRITICAL_WRITE_PROTECTED};
    due_ = true;
    SetZf(c_, false);
    return false;
}

void DosCritical::DueService() {
    const bool due = due_;
    due_ = false;
    SetZf(c_, !due);
}

// The handler's registers: AH, AL, DI and BP:SI at the floppy drives' header.
void DosCritical::Enter() {
    uint8_t* header = &c_.memory[Machine::Linear(kListSegment, kFloppyHeaderOffset)];
    std::memset(header, 0, kDeviceHeaderBytes);
    c_.SetWord(kListSegment, kFloppyHeaderOffset + kDeviceNext, kChainEnd);  // the last in its chain
    c_.SetWord(kListSegment, kFloppyHeaderOffset + kDeviceNext + 2, kChainEnd);
    c_.SetWord(kListSegment, kFloppyHeaderOffset + kDeviceAttributes, kDeviceRemovable);  // a block device
    header[kDeviceUnits] = c_.profile.floppyDrives == 1 ? 2 : c_.profile.floppyDrives;
    c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t(error_.ah << 8 | error_.drive));
    c_.cpu.SetReg16(UC_X86_REG_DI, uint16_t((c_.cpu.Reg16(UC_X86_REG_DI) & 0xFF00) | error_.code));
    c_.cpu.SetReg16(UC_X86_REG_BP, kListSegment);
    c_.cpu.SetReg16(UC_X86_REG_SI, kFloppyHeaderOffset);
    inHandler_ = true;
    lastError_ = uint16_t(kFirstCriticalError + error_.code);  // what 59h gives inside the handler
}

// An answer the operation does not allow is taken as DOS takes it: Ignore
// and Retry as Fail, Fail (when not allowed) as Abort.
void DosCritical::Answered() {
    inHandler_ = false;
    uint8_t answer = uint8_t(c_.cpu.Reg16(UC_X86_REG_AX));
    if (answer > DOS_CRITICAL_FAIL) answer = DOS_CRITICAL_FAIL;
    if (answer == DOS_CRITICAL_IGNORE && !(error_.ah & DOS_CRITICAL_IGNORE_ALLOWED)) answer = DOS_CRITICAL_FAIL;
    if (answer == DOS_CRITICAL_RETRY && !(error_.ah & DOS_CRITICAL_RETRY_ALLOWED)) answer = DOS_CRITICAL_FAIL;
    if (answer == DOS_CRITICAL_FAIL && !(error_.ah & DOS_CRITICAL_FAIL_ALLOWED)) answer = DOS_CRITICAL_ABORT;
    // With no program running the call is the host's own: it fails instead.
    if (answer == DOS_CRITICAL_ABORT && c_.dos.CurrentPsp() == kRootPsp) answer = DOS_CRITICAL_FAIL;
    answer_ = answer;
    if (answer == DOS_CRITICAL_ABORT) c_.dos.Terminate(0, false, 0, DOS_EXIT_CRITICAL);
}

// With the caller's registers back: Retry (ZF clear) makes the call again;
// Fail ends it with error 83; Ignore gives a handle read nothing and a
// handle write the count asked for.
void DosCritical::Result() {
    const uint8_t answer = answer_;
    SetZf(c_, answer != DOS_CRITICAL_RETRY);
    if (answer == DOS_CRITICAL_RETRY) return;
    const uint8_t ah = uint8_t(c_.cpu.Reg16(UC_X86_REG_AX) >> 8);
    if (answer == DOS_CRITICAL_IGNORE) {
        c_.cpu.SetReg16(UC_X86_REG_AX, ah == DOS_FN_WRITE ? c_.cpu.Reg16(UC_X86_REG_CX) : 0);
        c_.cpu.SetCallerFlag(FLAG_CF, false);
        return;
    }
    lastError_ = DOS_FAILED_ON_CRITICAL_ERROR;
    if (ah == DOS_FN_FREE_SPACE) {  // its failure is AX=FFFFh, as for a drive that does not exist
        c_.cpu.SetReg16(UC_X86_REG_AX, 0xFFFF);
        return;
    }
    c_.cpu.SetReg16(UC_X86_REG_AX, DOS_FAILED_ON_CRITICAL_ERROR);
    c_.cpu.SetCallerFlag(FLAG_CF, true);
}

// DOS's own INT 24h: the error, the operation and the drive on one line, and
// the question with the answers allowed.
void DosCritical::Prompt() {
    const uint16_t ax = c_.cpu.Reg16(UC_X86_REG_AX);
    const uint8_t ah = uint8_t(ax >> 8), code = uint8_t(c_.cpu.Reg16(UC_X86_REG_DI));
    std::string text = "\r\n";
    text += code == DOS_CRITICAL_WRITE_PROTECTED ? "Write protect error"
            : code == DOS_CRITICAL_NOT_READY     ? "Not ready"
                                                 : "General failure";
    text += (ah & DOS_CRITICAL_WRITE) ? " writing drive " : " reading drive ";
    text += char('A' + (ax & 0xFF));
    text += "\r\nAbort";
    if (ah & DOS_CRITICAL_RETRY_ALLOWED) text += ", Retry";
    if (ah & DOS_CRITICAL_IGNORE_ALLOWED) text += ", Ignore";
    if (ah & DOS_CRITICAL_FAIL_ALLOWED) text += ", Fail";
    text += "?";
    for (char ch : text) c_.dos.ConsoleWrite(uint8_t(ch));
}

// The key read for the question (AL): ZF set with the answer in AL once it
// is one of the letters offered, echoed with a new line.
void DosCritical::Key() {
    const char typed = char(c_.cpu.Reg16(UC_X86_REG_AX) & 0xFF);
    const char key = char(std::toupper(static_cast<unsigned char>(typed)));
    const uint8_t ah = error_.ah;
    int answer = -1;
    if (key == 'A') answer = DOS_CRITICAL_ABORT;
    if (key == 'R' && (ah & DOS_CRITICAL_RETRY_ALLOWED)) answer = DOS_CRITICAL_RETRY;
    if (key == 'I' && (ah & DOS_CRITICAL_IGNORE_ALLOWED)) answer = DOS_CRITICAL_IGNORE;
    if (key == 'F' && (ah & DOS_CRITICAL_FAIL_ALLOWED)) answer = DOS_CRITICAL_FAIL;
    SetZf(c_, answer >= 0);
    if (answer < 0) return;
    for (uint8_t ch : {uint8_t(typed), uint8_t('\r'), uint8_t('\n')}) c_.dos.ConsoleWrite(ch);
    c_.cpu.SetReg16(UC_X86_REG_AX, uint16_t(answer));
}

// IOCTL 440Eh and 440Fh, the letters of a drive (BL, 0 the current one);
// function 59h, the last error.
bool DosCritical::Functions(const DosCall& call) {
    if (c_.profile.dosMajor < 3) return false;  // DOS 3 functions
    if (call.ah == DOS_FN_EXTENDED_ERROR) {
        // The error's class (BH), the action suggested (BL) and where it
        // happened (CH), as DOS gives them for the errors pcsim's DOS makes.
        enum : uint8_t { kAuthorization = 3, kApplication = 7, kNotFound = 8, kMedia = 11, kUnknown = 13 };
        enum : uint8_t { kAbort = 4, kAfterUserAction = 7 };
        enum : uint8_t { kLocusUnknown = 1, kBlockDevice = 2 };
        const uint16_t e = lastError_;
        const bool media = e >= kFirstCriticalError && e < kFirstCriticalError + 13;
        const uint8_t cls = e == DOS_FILE_NOT_FOUND || e == DOS_PATH_NOT_FOUND ? kNotFound
                            : e == DOS_ACCESS_DENIED                           ? kAuthorization
                            : e == DOS_FAILED_ON_CRITICAL_ERROR                ? kUnknown
                            : media                                            ? kMedia
                                                                               : kApplication;
        const uint8_t action = media ? kAfterUserAction : kAbort;
        const uint8_t locus = media || cls == kNotFound ? kBlockDevice : kLocusUnknown;
        c_.cpu.SetReg16(UC_X86_REG_AX, e);
        c_.cpu.SetReg16(UC_X86_REG_BX, e ? uint16_t(cls << 8 | action) : 0);
        c_.cpu.SetReg16(UC_X86_REG_CX, uint16_t((c_.cpu.Reg16(UC_X86_REG_CX) & 0x00FF) | (e ? locus << 8 : 0)));
        return true;
    }
    if (call.ah != DOS_FN_IOCTL || (call.al != DOS_IOCTL_GET_DRIVE_MAP && call.al != DOS_IOCTL_SET_DRIVE_MAP))
        return false;
    const int drive = (call.bx & 0xFF) ? (call.bx & 0xFF) - 1 : 2;
    if (drive != 2 && c_.floppies.Unit(drive) < 0) {
        call.Finish(DOS_INVALID_DRIVE, call.ax);
        return true;
    }
    const bool shared = c_.profile.floppyDrives == 1 && drive != 2;
    if (shared && call.al == DOS_IOCTL_SET_DRIVE_MAP) c_.floppies.SetPhantomLetter(uint8_t(drive + 1));
    call.Finish(0, uint16_t((call.ax & 0xFF00) | (shared ? c_.floppies.PhantomLetter() : 0)));
    return true;
}

}  // namespace pcsim::detail
