/*
 * Carries out the shell's file work through DOS calls in the emulated machine. A method copies
 * names or data into fixed places of one scratch segment, loads the registers, runs Call and hands
 * results back through its pointers. The return value is 0 or a DOS error code, taken from AX
 * except in FreeBytes. Since the places are shared, what a call left there must be copied out
 * before the next one uses them.
 */
#include "pcsim/cli/shell_dos.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_errors.h"
#include "platform/dos_find.h"
#include "platform/dos_functions.h"

namespace pcsim::cli {
namespace {

constexpr uint16_t kSeg = Machine::kScratchSegment;
// Offsets in the scratch segment: two name places of 0x100 bytes each, the search record, and the
// data buffer, which runs from 0x1000 to 0x8FFF.
constexpr uint16_t kName = 0x0000, kSecondName = 0x0100, kDta = 0x0200, kBuffer = 0x1000;
constexpr uint16_t kBufferSize = 0x8000;

// AX for a DOS call: the function in AH, its subfunction or value in AL.
constexpr uint16_t Function(uint8_t ah, uint8_t al = 0) { return uint16_t(ah << 8 | al); }

// Points DS:DX at the offset. Read, Write and Find use it for the data buffer and the search
// record as well as for names.
Regs WithName(uint16_t ax, uint16_t offset) {
    Regs r{ax};
    r.ds = kSeg;
    r.dx = offset;
    return r;
}

}  // namespace

// Cut to 254 characters, a name takes at most 255 bytes with its closing zero. It therefore fits
// its 0x100 place, and the first name cannot run into the second.
void ShellDos::PutName(uint16_t offset, const std::string& name) {
    std::string text = name.substr(0, 0xFE);
    m_.WriteMemory(Machine::Linear(kSeg, offset), text.c_str(), text.size() + 1);
}

int ShellDos::Open(const std::string& name, uint8_t mode, uint16_t* handle) {
    PutName(kName, name);
    Regs r = Call(WithName(Function(DOS_FN_OPEN, mode), kName));
    if (Failed(r)) return r.ax;
    *handle = r.ax;
    return 0;
}

int ShellDos::Create(const std::string& name, uint16_t* handle, uint8_t attributes) {
    PutName(kName, name);
    Regs in = WithName(Function(DOS_FN_CREATE), kName);
    in.cx = attributes;
    Regs r = Call(in);
    if (Failed(r)) return r.ax;
    *handle = r.ax;
    return 0;
}

int ShellDos::Close(uint16_t handle) {
    Regs in{Function(DOS_FN_CLOSE)};
    in.bx = handle;
    Regs r = Call(in);
    return Failed(r) ? r.ax : 0;
}

int ShellDos::Read(uint16_t handle, std::string* out, uint16_t max) {
    Regs in = WithName(Function(DOS_FN_READ), kBuffer);
    in.bx = handle;
    // One call returns at most 0x8000 bytes whatever the caller asks for, so longer files need
    // repeated calls. Success with an empty string means the end of the file.
    in.cx = std::min(max, kBufferSize);
    Regs r = Call(in);
    // Cleared before the test for failure, so a failed read leaves no old bytes with the caller.
    out->clear();
    if (Failed(r)) return r.ax;
    std::vector<uint8_t> bytes = m_.ReadMemory(Machine::Linear(kSeg, kBuffer), r.ax);
    out->assign(bytes.begin(), bytes.end());
    return 0;
}

int ShellDos::Write(uint16_t handle, std::string_view bytes, size_t* written) {
    size_t done = 0;
    int error = 0;
    // Sends the data in pieces of the buffer's size: 40000 bytes go as 32768 and 7232. Empty data
    // makes no call at all, which matters because a DOS write of zero bytes cuts the file off at
    // its position.
    while (done < bytes.size()) {
        uint16_t n = uint16_t(std::min<size_t>(bytes.size() - done, kBufferSize));
        m_.WriteMemory(Machine::Linear(kSeg, kBuffer), bytes.data() + done, n);
        Regs in = WithName(Function(DOS_FN_WRITE), kBuffer);
        in.bx = handle;
        in.cx = n;
        Regs r = Call(in);
        if (Failed(r)) {
            error = r.ax;
            break;
        }
        done += r.ax;
        // A short write still returns 0, so the caller sees a full disk only by comparing written
        // with the size it passed.
        if (r.ax < n) break;  // the disk is full
    }
    if (written) *written = done;
    return error;
}

int ShellDos::SeekToEnd(uint16_t handle) {
    Regs in{Function(DOS_FN_SEEK, 2)};  // AL=2: from the end
    in.bx = handle;
    Regs r = Call(in);
    return Failed(r) ? r.ax : 0;
}

int ShellDos::Duplicate(uint16_t handle, uint16_t* copy) {
    Regs in{Function(DOS_FN_DUPLICATE)};
    in.bx = handle;
    Regs r = Call(in);
    if (Failed(r)) return r.ax;
    *copy = r.ax;
    return 0;
}

// Makes the target number refer to the same open file as handle; DOS first closes whatever the
// target had open.
int ShellDos::ForceDuplicate(uint16_t handle, uint16_t target) {
    Regs in{Function(DOS_FN_FORCE_DUPLICATE)};
    in.bx = handle;
    in.cx = target;
    Regs r = Call(in);
    return Failed(r) ? r.ax : 0;
}

int ShellDos::Delete(const std::string& name) {
    PutName(kName, name);
    Regs r = Call(WithName(Function(DOS_FN_DELETE), kName));
    return Failed(r) ? r.ax : 0;
}

int ShellDos::Rename(const std::string& from, const std::string& to) {
    PutName(kName, from);
    // Both names must be in memory during the one call, hence the second place. DS:DX gives the
    // old name and ES:DI the new one.
    PutName(kSecondName, to);
    Regs in = WithName(Function(DOS_FN_RENAME), kName);
    in.es = kSeg;
    in.di = kSecondName;
    Regs r = Call(in);
    return Failed(r) ? r.ax : 0;
}

int ShellDos::Attributes(const std::string& name, uint16_t* attributes) {
    PutName(kName, name);
    // AL is left at 0, which asks for the attributes; SetAttributes uses the same function with 1.
    // The answer comes in CX.
    Regs r = Call(WithName(Function(DOS_FN_ATTRIBUTES), kName));
    if (Failed(r)) return r.ax;
    *attributes = r.cx;
    return 0;
}

int ShellDos::SetAttributes(const std::string& name, uint16_t attributes) {
    PutName(kName, name);
    Regs in = WithName(Function(DOS_FN_ATTRIBUTES, 1), kName);  // AL=1: set
    in.cx = attributes;
    Regs r = Call(in);
    return Failed(r) ? r.ax : 0;
}

int ShellDos::FreeBytes(uint64_t* bytes) {
    Regs r = Call(Regs{Function(DOS_FN_FREE_SPACE)});
    // This function signals a bad drive by 0xFFFF in AX, not by the carry flag. Otherwise AX is
    // sectors per cluster, BX free clusters and CX bytes per sector: 8, 1000 and 512 give 4096000.
    // The first factor is widened so the whole product is formed in 64 bits.
    if (r.ax == 0xFFFF) return DOS_INVALID_DRIVE;
    *bytes = uint64_t(r.ax) * r.bx * r.cx;
    return 0;
}

int ShellDos::Find(const std::string& pattern, uint8_t attributes, std::vector<Entry>* entries) {
    entries->clear();
    // Must come before the first search, for DOS writes each match to this place and continues the
    // search from the record kept there.
    Call(WithName(Function(DOS_FN_SET_DTA), kDta));
    PutName(kName, pattern);
    Regs find = WithName(Function(DOS_FN_FIND_FIRST), kName);
    find.cx = attributes;
    Regs r = Call(find);
    if (Failed(r)) return r.ax;
    // A failure of the first search is returned as an error with no entries. A later failure just
    // ends the list, and the result is 0.
    for (; !Failed(r); r = Call(Regs{Function(DOS_FN_FIND_NEXT)})) {
        std::vector<uint8_t> rec = m_.ReadMemory(Machine::Linear(kSeg, kDta), FIND_RECORD_BYTES);
        // Words in the record have their low byte first: the bytes 0x34, 0x12 give 0x1234.
        auto word = [&rec](uint16_t at) { return uint16_t(rec[at] | rec[at + 1] << 8); };
        uint32_t size = uint32_t(word(FIND_SIZE) | word(FIND_SIZE + 2) << 16);
        // The extra zero byte closes the name even if the record's field is filled to its end.
        char name[FIND_NAME_BYTES + 1] = {};
        std::memcpy(name, &rec[FIND_NAME], FIND_NAME_BYTES);
        entries->push_back(Entry{name, rec[FIND_ATTRIBUTES], size, word(FIND_TIME), word(FIND_DATE)});
    }
    return 0;
}

}  // namespace pcsim::cli

namespace pcsim::cli {

// The information word comes back in DX; its bit 7 tells a character device from a file.
int ShellDos::DeviceInfo(uint16_t handle, uint16_t* info) {
    Regs in{Function(DOS_FN_IOCTL, DOS_IOCTL_GET_DEVICE_INFORMATION)};
    in.bx = handle;
    Regs r = Call(in);
    if (Failed(r)) return r.ax;
    *info = r.dx;
    return 0;
}

}  // namespace pcsim::cli
