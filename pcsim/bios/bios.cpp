// ROM image, interrupt vector table and BIOS data area as the profile sets
// them, and the system services of INT 15h.
#include <cstring>

#include "pcsim/core.h"
#include "platform/bios_functions.h"
#include "platform/cpu_flags.h"
#include "platform/interrupt_vectors.h"
#include "platform/video.h"

namespace pcsim::detail {
namespace {

const uint8_t kRomImage[] = {
#include "pcsim_rom.inc"
};
static_assert(sizeof kRomImage == 0x2000, "ROM image is F000:E000 to F000:FFFF");

}  // namespace

uint16_t Core::Word(uint16_t seg, uint16_t off) const {
    uint32_t a = (uint32_t(seg) << 4) + off;
    return uint16_t(memory[a] | memory[a + 1] << 8);
}

void Core::SetWord(uint16_t seg, uint16_t off, uint16_t value) {
    uint32_t a = (uint32_t(seg) << 4) + off;
    memory[a] = uint8_t(value);
    memory[a + 1] = uint8_t(value >> 8);
}

void Core::LoadRom() {
    uint32_t base = (uint32_t(kRomSegment) << 4) + ROM_BASE;
    std::memcpy(&memory[base], kRomImage, sizeof kRomImage);
    std::memcpy(&rom, kRomImage, sizeof rom);
    SetWord(BIOS_ROM_SEGMENT, BIOS_ROM_SIGNATURE, profile.signatureWord);
    Byte(BIOS_ROM_SEGMENT, BIOS_ROM_MODEL) = profile.modelByte;

    for (int v = 0; v < 256; v++) {
        SetWord(VECTOR_TABLE_SEGMENT, VectorOffset(v), rom.iretStub);
        SetWord(VECTOR_TABLE_SEGMENT, uint16_t(VectorOffset(v) + 2), kRomSegment);
    }
    auto set = [&](int v, uint16_t off) { SetWord(VECTOR_TABLE_SEGMENT, VectorOffset(v), off); };
    set(TIMER_INTERRUPT, rom.int08);
    set(KEYBOARD_IRQ_INTERRUPT, rom.int09);
    set(VIDEO_INTERRUPT, rom.int10);
    set(EQUIPMENT_INTERRUPT, rom.int11);
    set(MEMORY_SIZE_INTERRUPT, rom.int12);
    set(KEYBOARD_INTERRUPT, rom.int16);
    set(USER_TICK_INTERRUPT, rom.int1c);
    set(TERMINATE_INTERRUPT, rom.int20);
    set(DOS_INTERRUPT, rom.int21);
    set(DOS_IDLE_INTERRUPT, rom.int28);
    set(SYSTEM_INTERRUPT, rom.int15);
}

// INT 15h. AH=90h (device busy) with AL=02h announces that the caller waits
// for a key and halts next; the answer is "go on waiting" (CF clear, AH=0).
// Other functions are not supported: CF set, AH=86h.
void Core::SystemService() {
    uint16_t ax = cpu.Reg16(UC_X86_REG_AX);
    bool busy = (ax >> 8) == BIOS_SYSTEM_DEVICE_BUSY;
    if (busy) cpu.AnnounceKeyWait((ax & 0xFF) == BIOS_BUSY_KEYBOARD);
    cpu.SetReg16(UC_X86_REG_AX, uint16_t((busy ? 0x00 : BIOS_SYSTEM_UNSUPPORTED) << 8 | (ax & 0xFF)));
    cpu.SetCallerFlag(platform::FLAG_CF, !busy);
}

void Core::InitBiosData() {
    SetWord(BDA_SEGMENT, BDA_MEMORY_KB, 640);
    bool mono = profile.videoMode == VIDEO_MODE_MONOCHROME;
    const uint16_t secondFloppy = profile.floppyDrives > 1 ? BDA_EQUIPMENT_TWO_FLOPPIES : 0;
    SetWord(BDA_SEGMENT, BDA_EQUIPMENT,
            uint16_t(BDA_EQUIPMENT_FLOPPY | secondFloppy |
                     (mono ? BDA_EQUIPMENT_VIDEO_MONO : BDA_EQUIPMENT_VIDEO_COLOUR_80)));
    SetWord(BDA_SEGMENT, BDA_BUFFER_HEAD, BDA_DEFAULT_BUFFER);
    SetWord(BDA_SEGMENT, BDA_BUFFER_TAIL, BDA_DEFAULT_BUFFER);
    SetWord(BDA_SEGMENT, BDA_BUFFER_START, BDA_DEFAULT_BUFFER);
    SetWord(BDA_SEGMENT, BDA_BUFFER_END, BDA_DEFAULT_BUFFER_END);
    if (profile.enhancedKeyboard) Byte(BDA_SEGMENT, BDA_KEYBOARD_STATUS) = BDA_ENHANCED_KEYBOARD;
    video.Init();
}

}  // namespace pcsim::detail
