// The record that find-first and find-next fill at the disk transfer area,
// for the programs that search and for pcsim's DOS, which fills it. The
// first 21 bytes are DOS's own: the state from which find-next goes on.
#pragma once

#include <stdint.h>

struct __attribute__((packed)) DosFindRecord {
    uint8_t searchState[21];
    uint8_t attributes;  // DOS_ATTRIBUTE_* bits
    uint16_t time;       // hours << 11 | minutes << 5 | seconds / 2
    uint16_t date;       // (year - 1980) << 9 | month << 5 | day
    uint16_t sizeLow;
    uint16_t sizeHigh;
    char name[13];  // NAME.EXT, NUL-terminated
};

// The time and date words, packed as in a directory entry.
constexpr uint16_t DOS_FIRST_YEAR = 1980;
constexpr uint16_t DosTime(unsigned hour, unsigned minute, unsigned second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}
constexpr uint16_t DosDate(unsigned year, unsigned month, unsigned day) {
    return static_cast<uint16_t>((year - DOS_FIRST_YEAR) << 9 | month << 5 | day);
}
constexpr unsigned DosHour(uint16_t time) { return time >> 11; }
constexpr unsigned DosMinute(uint16_t time) { return time >> 5 & 0x3F; }
constexpr unsigned DosYear(uint16_t date) { return DOS_FIRST_YEAR + (date >> 9); }
constexpr unsigned DosMonth(uint16_t date) { return date >> 5 & 0x0F; }
constexpr unsigned DosDay(uint16_t date) { return date & 0x1F; }

// Where its fields lie, for code that reads or writes the record as bytes.
constexpr uint16_t FIND_SEARCH_STATE = __builtin_offsetof(DosFindRecord, searchState);
constexpr uint16_t FIND_SEARCH_STATE_BYTES = sizeof(DosFindRecord::searchState);
constexpr uint16_t FIND_ATTRIBUTES = __builtin_offsetof(DosFindRecord, attributes);
constexpr uint16_t FIND_TIME = __builtin_offsetof(DosFindRecord, time);
constexpr uint16_t FIND_DATE = __builtin_offsetof(DosFindRecord, date);
constexpr uint16_t FIND_SIZE = __builtin_offsetof(DosFindRecord, sizeLow);  // dword
constexpr uint16_t FIND_NAME = __builtin_offsetof(DosFindRecord, name);
constexpr uint16_t FIND_NAME_BYTES = sizeof(DosFindRecord::name);
constexpr uint16_t FIND_RECORD_BYTES = sizeof(DosFindRecord);
static_assert(FIND_ATTRIBUTES == 0x15 && FIND_TIME == 0x16 && FIND_DATE == 0x18 && FIND_SIZE == 0x1A &&
              FIND_NAME == 0x1E && FIND_RECORD_BYTES == 43);
