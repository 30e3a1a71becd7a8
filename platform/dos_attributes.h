// The attribute bits of a directory entry, as find-first reports them and
// create and set-attributes take them, for the programs and pcsim's DOS.
#pragma once

#include <stdint.h>

constexpr uint8_t DOS_ATTRIBUTE_READ_ONLY = 0x01;
constexpr uint8_t DOS_ATTRIBUTE_HIDDEN = 0x02;
constexpr uint8_t DOS_ATTRIBUTE_SYSTEM = 0x04;
constexpr uint8_t DOS_ATTRIBUTE_VOLUME = 0x08;
constexpr uint8_t DOS_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint8_t DOS_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint8_t DOS_ATTRIBUTE_DEVICE = 0x40;
