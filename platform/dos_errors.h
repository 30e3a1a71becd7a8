// The DOS error codes: what a failed DOS call (carry set) leaves in AX. The
// programs test for them and pcsim's DOS returns them, by these names.
#pragma once

#include <stdint.h>

constexpr uint16_t DOS_INVALID_FUNCTION = 1;
constexpr uint16_t DOS_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t DOS_ACCESS_DENIED = 5;
constexpr uint16_t DOS_INVALID_HANDLE = 6;
constexpr uint16_t DOS_NOT_ENOUGH_MEMORY = 8;
constexpr uint16_t DOS_INVALID_BLOCK = 9;  // no memory block at that segment
constexpr uint16_t DOS_INVALID_ACCESS_CODE = 12;
constexpr uint16_t DOS_NO_MORE_FILES = 18;
constexpr uint16_t DOS_WRITE_PROTECTED = 19;
constexpr uint16_t DOS_INVALID_DRIVE = 15;
constexpr uint16_t DOS_DRIVE_NOT_READY = 21;
constexpr uint16_t DOS_SHARING_VIOLATION = 32;
constexpr uint16_t DOS_LOCK_VIOLATION = 33;
constexpr uint16_t DOS_DISK_FULL = 39;
constexpr uint16_t DOS_FAILED_ON_CRITICAL_ERROR = 83;  // the critical-error handler answered Fail
