// VORTREL /C FILE: the file has been found and read exactly as the install
// does it; report what the install would make of it from the bytes read (the
// directory entry's size only says whether more follow), and install nothing.
#include "keymodel/key_report.h"
#include "remapper/switches.h"
#include "console/dos_output.h"

uint16_t ReportKeyFileCheck(const uint8_t* bytes, uint16_t length, const FindBuffer& found) {
    const uint32_t size = static_cast<uint32_t>(found.sizeHigh) << 16 | found.sizeLow;
    const TextOutput lines{WriteTextLine, nullptr};
    return CheckKeyFile(bytes, length, size, TextOutput{SendFitted, const_cast<TextOutput*>(&lines)});  // 80 columns
}
