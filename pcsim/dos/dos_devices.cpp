// DOS character devices: names that exist in every directory of the drive,
// with or without an extension. Find-first reports them with attribute 40h,
// open and create give a handle on the device, IOCTL 4400h tells them from
// files. CON reads a line from the keyboard with echo and DOS's editing
// keys (dos_console.cpp); every other device
// swallows what is written and reads nothing.
#include <algorithm>

#include "pcsim/core.h"

namespace pcsim::detail {
namespace {

// Information words as DOS gives them: bit 7 device; NUL bit 2; CON bits 0, 1
// (standard input and output), 4 (fast output) and 6.
constexpr CharDevice kDevices[] = {
    {"CON", 0x80D3, true},     {"NUL", 0x8084, false},  {"AUX", 0x80A0, false},  {"PRN", 0x80A0, false},
    {"CLOCK$", 0x80A0, false}, {"LPT1", 0x80A0, false}, {"LPT2", 0x80A0, false}, {"LPT3", 0x80A0, false},
    {"COM1", 0x80A0, false},   {"COM2", 0x80A0, false}, {"COM3", 0x80A0, false}, {"COM4", 0x80A0, false},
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
