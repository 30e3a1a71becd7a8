// The fields of DOS's tables that only pcsim's DOS writes, beside those the
// programs read too (platform/dos_list_of_lists.h, platform/dos_psp.h): the
// list of lists' other fields and the layout of a device driver's header, as
// DOS defines them. Where pcsim keeps the tables and what it puts in them
// are its own choices (core.h, dos.cpp).
#pragma once

#include <stdint.h>

namespace pcsim::detail {

// List of lists, offsets from ES:BX. The far pointers to tables pcsim does
// not keep (drive parameter blocks, system file table, CLOCK$ and CON device
// headers, disk buffers, current directories, FCB table).
constexpr uint16_t kListDriveParameters = 0x00, kListFileTable = 0x04, kListClockDevice = 0x08,
                   kListConsoleDevice = 0x0C, kListDiskBuffers = 0x12, kListCurrentDirectories = 0x16,
                   kListFcbTable = 0x1A;
constexpr uint16_t kListSectorBytes = 0x10;   // word: the largest sector of any block device
constexpr uint16_t kListBlockDevices = 0x20;  // byte
constexpr uint16_t kListLastDrive = 0x21;     // byte: the drives there can be (LASTDRIVE)
constexpr uint16_t kListNulDevice = 0x22;     // the NUL device's header, which opens the device chain
constexpr uint16_t kListBytes = 0x70;         // what pcsim's DOS clears of it, from the first MCB's word on

// A device driver's header.
constexpr uint16_t kDeviceNext = 0x00;        // far pointer to the next header; FFFFh:FFFFh ends the chain
constexpr uint16_t kDeviceAttributes = 0x04;  // word: kDevice* bits
constexpr uint16_t kDeviceName = 0x0A;        // 8 bytes, blank-padded: a character device's name
constexpr uint16_t kDeviceUnits = 0x0A;       // byte: a block device's units
constexpr uint16_t kDeviceHeaderBytes = 18;
constexpr uint16_t kDeviceCharacter = 0x8000, kDeviceNul = 0x0004, kDeviceRemovable = 0x0800;
constexpr uint16_t kChainEnd = 0xFFFF;  // both words of a far pointer to nothing

}  // namespace pcsim::detail
