// VORTREL's switches: /? (usage), /S (status of the resident copy),
// /C FILE (check a key file without installing it) and /L FILE (install with
// the copy in conventional memory). All of it is transient
// code and data: none of it stays resident. Reports go to standard output
// through DOS, so they can be redirected.
#pragma once

#include <stdint.h>

#include "console/dosfile.h"

enum class SwitchAction : uint8_t {
    None,    // no switch: the command line means what it always meant
    Done,    // /? or /S ran; end with exitCode
    Check,   // /C: argv now holds the file name alone; read it as the install
             // does, then call ReportKeyFileCheck instead of installing
    StayLow, // /L: argv now holds the words behind it; install as without it,
             // with the copy kept in conventional memory
};

struct SwitchRequest {
    SwitchAction action;
    uint16_t exitCode;
};

// Looks at the first word of the command line (after the banner is drawn).
SwitchRequest TakeSwitch();

// /C, after the install's own name checks and reading: what the install would
// make of the `length` bytes read from the file `found` describes. Exit code
// 0 (taken as it is) or 2 (taken, with findings).
uint16_t ReportKeyFileCheck(const uint8_t* bytes, uint16_t length, const FindBuffer& found);

// remapper/help.cpp: the usage text; exit code 0.
uint16_t ShowRemapperHelp();
// remapper/status.cpp: /S; exit code 0 when a copy is resident, 1 when none.
uint16_t ReportResidentStatus();
