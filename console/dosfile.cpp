// DOS file calls. Names and data go to DOS through platform::ServiceBuffer, so
// that the host build can hand them to an emulated DOS.
#include "console/dosfile.h"
#include "console/strings.h"
#include "platform/bios_data.h"
#include "platform/dos_functions.h"
#include "platform/dos_version.h"
#include "platform/platform.h"

uint16_t dosError = 0;

namespace {

constexpr uint16_t NO_SUCH_DRIVE = 0xFFFF;
constexpr uint8_t READ_ACCESS = 0x00;
constexpr uint16_t UNIQUE_TRIES = 256;
constexpr uint8_t READ_WRITE_ACCESS = 0x02;

uint16_t Call(platform::Regs& r) {
    dosError = 0;
    platform::Interrupt(DOS_INTERRUPT, r);
    if (r.flags & platform::FLAG_CF) dosError = r.ax;
    return r.ax;
}

// A NUL-terminated name as DOS reads it.
class NameBuffer : public platform::ServiceBuffer {
public:
    explicit NameBuffer(const char* name)
        : platform::ServiceBuffer(const_cast<char*>(name), static_cast<uint16_t>(StringLength(name) + 1),
                                  platform::BufferUse::In) {}
};

uint16_t CallWithName(uint8_t fn, uint8_t al, uint16_t cx, const char* name) {
    NameBuffer text(name);
    platform::Regs r{};
    r.ax = platform::Word(fn, al);
    r.cx = cx;
    r.ds = text.Segment();
    r.dx = text.Offset();
    return Call(r);
}

uint16_t CallWithData(uint8_t fn, uint16_t handle, void* data, uint16_t bytes, platform::BufferUse use) {
    platform::ServiceBuffer buffer(data, bytes, use);
    platform::Regs r{};
    r.ax = platform::Word(fn, 0);
    r.bx = handle;
    r.cx = bytes;
    r.ds = buffer.Segment();
    r.dx = buffer.Offset();
    return Call(r);
}

void SetDta(uint16_t seg, uint16_t off) {
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_SET_DTA);
    r.ds = seg;
    r.dx = off;
    platform::Interrupt(DOS_INTERRUPT, r);
}

}  // namespace

uint16_t DosOpen(const char* name) { return CallWithName(DOS_FN_OPEN, READ_WRITE_ACCESS, 0, name); }

uint16_t DosOpenForReading(const char* name) { return CallWithName(DOS_FN_OPEN, READ_ACCESS, 0, name); }

uint16_t DosCreate(const char* name, uint16_t attributes) { return CallWithName(DOS_FN_CREATE, 0, attributes, name); }

uint16_t DosDelete(const char* name) { return CallWithName(DOS_FN_DELETE, 0, 0, name); }

// DOS 3 and later make the name (InOut: DOS reads the directory and writes
// the whole path back). DOS 2 has no such call: the name is made here in the
// same form, eight hex digits from the tick count, and one that any entry of
// the directory has (hidden, system and directory entries too) is passed over.
uint16_t DosCreateUnique(char* path, uint16_t pathBytes) {
    if (DosMajorVersion() >= 3) {
        platform::ServiceBuffer text(path, pathBytes, platform::BufferUse::InOut);
        platform::Regs r{};
        r.ax = DosAx(DOS_FN_CREATE_UNIQUE);
        r.ds = text.Segment();
        r.dx = text.Offset();
        return Call(r);
    }
    const uint16_t end = StringLength(path);
    if (end + UNIQUE_NAME_ROOM > pathBytes) {
        dosError = DOS_PATH_NOT_FOUND;
        return dosError;
    }
    uint16_t low = platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT);
    const uint16_t high = platform::PeekWord(BDA_SEGMENT, BDA_TICK_COUNT + 2);
    for (uint16_t tries = 0; tries < UNIQUE_TRIES; ++tries, ++low) {
        const uint16_t words[2] = {high, low};
        for (uint16_t i = 0; i < 8; ++i) {
            const uint16_t digit = (words[i / 4] >> (12 - 4 * (i % 4))) & 0xF;
            path[end + i] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        }
        path[end + 8] = 0;
        FindBuffer found{};
        DosFindFirst(path, DOS_SEARCH_EVERY_ENTRY, &found);
        if (found.name[0] == 0) return DosCreate(path, 0);
    }
    dosError = DOS_ACCESS_DENIED;
    return dosError;
}

uint16_t DosClose(uint16_t handle) {
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_CLOSE);
    r.bx = handle;
    return Call(r);
}

bool DosDriveExists(char letter) {
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_FREE_SPACE);
    r.dx = static_cast<uint16_t>((letter | 0x20) - 'a' + 1);  // 1 is A:
    platform::Interrupt(DOS_INTERRUPT, r);
    return r.ax != NO_SUCH_DRIVE;
}

namespace {

uint8_t DriveNumber(char letter) { return static_cast<uint8_t>((letter | 0x20) - 'a' + 1); }  // 1 is A:

}  // namespace

char DosOtherActiveLetter(char letter) {
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_IOCTL, DOS_IOCTL_GET_DRIVE_MAP);
    r.bx = DriveNumber(letter);
    Call(r);
    const uint8_t active = platform::Lo(r.ax);
    if (dosError != 0 || active == 0 || active == DriveNumber(letter)) return 0;
    return static_cast<char>('A' + active - 1);
}

void DosMakeLetterActive(char letter) {
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_IOCTL, DOS_IOCTL_SET_DRIVE_MAP);
    r.bx = DriveNumber(letter);
    Call(r);
}

bool DosIsCharacterDevice(uint16_t handle) {
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_IOCTL, DOS_IOCTL_GET_DEVICE_INFORMATION);
    r.bx = handle;
    Call(r);
    return dosError != 0 || (r.dx & DOS_DEVICE_CHARACTER) != 0;
}

// InOut: bytes that DOS does not fill keep what the caller had there.
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t bytes) {
    return CallWithData(DOS_FN_READ, handle, buffer, bytes, platform::BufferUse::InOut);
}

uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t bytes) {
    return CallWithData(DOS_FN_WRITE, handle, const_cast<void*>(buffer), bytes, platform::BufferUse::In);
}

uint16_t DosRename(const char* from, const char* to) {
    NameBuffer oldName(from);
    NameBuffer newName(to);
    platform::Regs r{};
    r.ax = DosAx(DOS_FN_RENAME);
    r.ds = oldName.Segment();
    r.dx = oldName.Offset();
    r.es = newName.Segment();
    r.di = newName.Offset();
    return Call(r);
}

uint16_t DosFindFirst(const char* name, uint16_t attributes, FindBuffer* found) {
    platform::Regs saved{};
    saved.ax = DosAx(DOS_FN_GET_DTA);
    platform::Interrupt(DOS_INTERRUPT, saved);
    uint16_t result;
    {
        // InOut: a search that finds nothing leaves the caller's bytes alone.
        platform::ServiceBuffer dta(found, sizeof(FindBuffer), platform::BufferUse::InOut);
        SetDta(dta.Segment(), dta.Offset());
        result = CallWithName(DOS_FN_FIND_FIRST, 0, attributes, name);
        SetDta(saved.es, saved.bx);
    }
    return result;
}
