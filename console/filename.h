// What both programs take as the name of a key file: a name that means
// exactly one ordinary file on a disk, either one that exists or one that does
// not exist yet. Both programs judge names with this one check, so that a
// name one of them takes the other takes too.
//
// The name rule is DOS's for a path: an optional drive letter with ':', then
// parts split by '\\' or '/' ("." and ".." step through directories), the last
// of them a file name of 1 to 8 characters with at most one dot and an
// extension of up to 3. No part holds a character DOS does not allow in a
// file name: a control character (below 20h), a blank, '"', '*', '+', ',',
// ':', ';', '<', '=', '>', '?', '[', ']' or '|'.
#pragma once

#include <stdint.h>

#include "console/dosfile.h"

// Room for a key file's name in either program: 79 characters and the NUL.
constexpr uint16_t FILE_NAME_BYTES = 80;

enum class FileNameVerdict : uint16_t {
    // Empty, longer than the caller's limit, or against the name rule (a
    // wildcard among them).
    Invalid,
    // A character device (CON.KBD is the console too) or a directory.
    DeviceOrDirectory,
    // A hidden or system file, or a volume label.
    HiddenEntry,
    // An ordinary file of that name exists (read-only and archived files
    // included); the find buffer describes it.
    ExistingFile,
    // Nothing of that name exists. DOS may still refuse to create it (a
    // missing directory, a bad drive), which only an attempt tells.
    NoSuchEntry,
};

// Judges name, at most longest characters, by the name rule and then with one
// find-first that sees every kind of entry and the attribute byte it returns:
// a DOS may hand back hidden entries even to a search for normal files, so the
// search attribute alone decides nothing. found receives the search result.
FileNameVerdict CheckFileName(const char* name, uint16_t longest, FindBuffer& found);
