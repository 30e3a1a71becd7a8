// Thin wrappers around the DOS file functions (interrupt 21h). Each clears
// dosError, calls DOS, and when DOS reports failure (carry set) stores the
// error code there. Each returns AX as DOS left it: the handle or byte count
// on success, the error code on failure.
#pragma once

#include <stdint.h>

#include "platform/dos_attributes.h"
#include "platform/dos_errors.h"
#include "platform/dos_find.h"

// 0 after a successful call, else the DOS error code of the last call.
extern uint16_t dosError;

using FindBuffer = DosFindRecord;  // the record that find-first fills

uint16_t DosOpen(const char* name);            // read and write access
uint16_t DosOpenForReading(const char* name);  // read access only
uint16_t DosCreate(const char* name, uint16_t attributes);
uint16_t DosClose(uint16_t handle);
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t bytes);
uint16_t DosWrite(uint16_t handle, const void* buffer, uint16_t bytes);
uint16_t DosDelete(const char* name);
// Creates a new file under a name that nothing in the directory has. path
// holds the directory, ending in '\\' or ':' or empty for the current one, and
// has room for the 12-character name and NUL, which are appended to it.
constexpr uint16_t UNIQUE_NAME_ROOM = 13;
uint16_t DosCreateUnique(char* path, uint16_t pathBytes);
uint16_t DosRename(const char* from, const char* to);
// Whether DOS knows the drive of that letter (A to Z, either case): the free
// space call (function 36h) answers FFFFh for a drive that does not exist.
bool DosDriveExists(char letter);
// A drive that shares its unit with other letters (B: as the phantom of the
// single floppy drive A:): the letter (A to Z) DOS takes the unit for now,
// when that is another one than `letter`; 0 when the drive has one letter
// only or DOS does not tell (IOCTL 440Eh).
char DosOtherActiveLetter(char letter);
// Makes `letter` the one DOS takes the shared unit for (IOCTL 440Fh), so that
// DOS asks for no diskette swap when a name on it is used.
void DosMakeLetterActive(char letter);
// Whether the open handle is a character device (CON, NUL, PRN...) rather
// than a file on a disk: the device-information word of IOCTL 4400h. A
// handle DOS does not know counts as a device, so that nothing reads from it.
bool DosIsCharacterDevice(uint16_t handle);
// The search attribute that finds hidden, system and directory entries besides
// ordinary files: a name taken by any of them is not free.
constexpr uint16_t DOS_SEARCH_EVERY_ENTRY = DOS_ATTRIBUTE_HIDDEN | DOS_ATTRIBUTE_SYSTEM | DOS_ATTRIBUTE_DIRECTORY;
// Searches with the caller's find buffer as the disk transfer area, which is
// set back to what it was before returning, whatever the search found. A
// failed search leaves the buffer as it was.
uint16_t DosFindFirst(const char* name, uint16_t attributes, FindBuffer* found);
