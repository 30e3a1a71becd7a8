// VORTREL /?: what the program does, its command line and its exit codes.
#include "remapper/switches.h"
#include "console/dos_output.h"

namespace {

// The exit codes listed here repeat values returned elsewhere, so a change there must be made here
// too. For example, -u gives 1 even on success, because ProgramMain reports the unloading through
// Fail, which returns 1.
constexpr char USAGE[] =
    "VORTREL replaces the function keys (F1 to F12, alone or with Shift, Ctrl or\r\n"
    "Alt) that programs read through the BIOS by the keys a key file names.\r\n"
    "\r\n"
    "  VORTREL file      installs the key file and stays resident; a resident\r\n"
    "                    copy takes the new table or is replaced\r\n"
    "  VORTREL /L file   the same, but the copy stays in conventional memory\r\n"
    "  VORTREL -u        removes the resident copy from memory\r\n"
    "  VORTREL /S        tells whether a copy is resident, where, and its keys\r\n"
    "  VORTREL /C file   checks a key file as the install reads it, installs nothing\r\n"
    "  VORTREL /?        shows this text\r\n"
    "\r\n"
    "Exit codes (IF ERRORLEVEL):\r\n"
    "  file   0 installed                1 not installed\r\n"
    "  -u     1 in every case\r\n"
    "  /S     0 a copy is resident       1 none\r\n"
    "  /C     0 taken as it is   1 bad name, or the line unloads   2 with findings\r\n"
    "  /?     0\r\n"
    "Key files are made with MORVANE. See VORTREL.TXT. MIT licence: LICENSE.TXT.\r\n";

}  // namespace

// ReadCommandLine calls this while it builds its Done result, and ProgramMain then exits with the
// 0 returned here. The switch is tested before the unload option takes effect, so "/? -u" only
// prints the text.
uint16_t ShowRemapperHelp() {
    WriteText(USAGE);
    return 0;
}
