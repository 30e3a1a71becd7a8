// What the BIOS ROM at F000h tells about the machine, for the programs that
// tell machines apart and for pcsim's BIOS, which writes it: the model byte
// near its end and, on some makers' BIOSes, a signature word. bios_rom.inc
// holds the same names for NASM (pcsim's ROM); the build checks them.
#pragma once

#include <stdint.h>

constexpr uint16_t BIOS_ROM_SEGMENT = 0xF000;
constexpr uint16_t BIOS_ROM_SIGNATURE = 0xFFEA;  // word
constexpr uint16_t BIOS_ROM_RESET = 0xFFF0;      // where the processor starts
constexpr uint16_t BIOS_ROM_MODEL = 0xFFFE;      // byte: BIOS_MODEL_*
// "CO": the signature of a maker whose machines may show the colour adapter's
// memory on a monochrome display.
constexpr uint16_t BIOS_SIGNATURE_CO = 0x4F43;

constexpr uint8_t BIOS_MODEL_PC = 0xFF;
constexpr uint8_t BIOS_MODEL_XT = 0xFE;
constexpr uint8_t BIOS_MODEL_AT = 0xFC;
constexpr uint8_t BIOS_MODEL_XT_LATER = 0xFB;  // the XT's later system board
constexpr uint8_t BIOS_MODEL_MCGA = 0xFA;      // the first model with the MCGA, whose video BIOS answers as an EGA's
