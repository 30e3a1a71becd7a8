// DOS character devices: names that exist in every directory of the drive,
// with or without an extension. Find-first reports them with attribute 40h,
// open and create give a handle on the device, IOCTL 4400h tells them from
// files. CON reads a line from the keyboard with echo and DOS's editing
// keys (dos_console.cpp); every other device
// swallows what is written and reads nothing.
#include <algorithm>

#include "pcsim/core.h"
#include "pcsim/dos/dos_tables.h"
#include "platform/dos_functions.h"

namespace pcsim::detail {
namespace {

// Information words as DOS gives them: the console the standard input and
// output with fast output, not at its end; NUL the null device; the others
// in binary mode. The high byte is the device header's attributes' (a
// character device).
constexpr uint16_t kCharacter = kDeviceCharacter | DOS_DEVICE_CHARACTER;
constexpr uint16_t kConsole = kCharacter | DOS_DEVICE_NOT_AT_END | DOS_DEVICE_FAST_OUTPUT | DOS_DEVICE_STANDARD_OUTPUT |
                              DOS_DEVICE_STANDARD_INPUT;
constexpr uint16_t kNul = kCharacter | DOS_DEVICE_NUL, kOther = kCharacter | DOS_DEVICE_BINARY;
static_assert(kConsole == 0x80D3 && kNul == 0x8084 && kOther == 0x80A0);
constexpr CharDevice kDevices[] = {
    {"CON", kConsole, true},   {"NUL", kNul, false},    {"AUX", kOther, false},  {"PRN", kOther, false},
    {"CLOCK$", kOther, false}, {"LPT1", kOther, false}, {"LPT2", kOther, false}, {"LPT3", kOther, false},
    {"COM1", kOther, false},   {"COM2", kOther, false}, {"COM3", kOther, false}, {"COM4", kOther, false},
};

}  // namespace

const CharDevice* ConsoleDevice() { return &kDevices[0]; }

const CharDevice* DeviceNamed(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
    last = last.substr(0, last.find('.'));
    for (const CharDevice& d : kDevices) {
        std::string_view name = d.name;
        if (name.size() == last.size() && std::equal(name.begin(), name.end(), last.begin(), [](char a, char b) {
                return a == std::toupper(static_cast<unsigned char>(b));
            }))
            return &d;
    }
    return nullptr;
}

// Returns -1 when the read must wait for a key (the console line is not done).
int DosFiles::ReadDevice(const OpenFile& f, uint32_t linear, uint16_t count, uint16_t* done) {
    *done = 0;
    if (!f.device->console || count == 0) return 0;
    return c_.console.ReadCon(linear, count, done) ? 0 : -1;
}

int DosFiles::DeviceInformation(uint16_t handle, uint16_t* info) {
    int index = SftIndex(handle);
    if (index < 0) return DOS_INVALID_HANDLE;
    const OpenFile& f = sft_[size_t(index)];
    *info = f.device ? f.device->info : uint16_t(f.dosPath[0] - 'A');  // a file: its drive (2 C:)
    return 0;
}

}  // namespace pcsim::detail
