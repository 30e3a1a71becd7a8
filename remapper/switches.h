// VORTREL's switches: /? (usage), /S (status of the resident copy),
// /C FILE (check a key file without installing it) and /L FILE (install with
// the copy in conventional memory). All of it is transient
// code and data: none of it stays resident. Reports go to standard output
// through DOS, so they can be redirected.
#pragma once

#include <stdint.h>

#include "console/dosfile.h"

// What VORTREL's command line asks for, read once from the split line.
enum class RemapperAction : uint8_t {
    Done,     // /? or /S ran, or /C on a line that unloads; end with exitCode
    Unload,   // the line's first '-' is followed by u or U (with or without /L)
    Check,    // /C: argv holds the words behind it; read the file as the
              // install does, then call ReportKeyFileCheck instead of installing
    Install,  // argv holds the words behind /L, if any
};

struct RemapperCommand {
    RemapperAction action;
    bool stayLow;       // /L: the copy stays in conventional memory
    uint16_t exitCode;  // with Done
};

// Reads the command line (after the banner is drawn). The report switches
// (/?, /S, /C) are looked at first; /L only changes where an install puts the
// copy, so a line that unloads without it unloads with it too.
RemapperCommand ReadCommandLine();

// /C, after the install's own name checks and reading: what the install would
// make of the `length` bytes read from the file `found` describes. Exit code
// 0 (taken as it is) or 2 (taken, with findings).
uint16_t ReportKeyFileCheck(const uint8_t* bytes, uint16_t length, const FindBuffer& found);

// remapper/help.cpp: the usage text; exit code 0.
uint16_t ShowRemapperHelp();
// remapper/status.cpp: /S; exit code 0 when a copy is resident, 1 when none.
uint16_t ReportResidentStatus();
