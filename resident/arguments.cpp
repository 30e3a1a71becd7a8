// Command-line splitting and the program path behind argv[0].
#include "resident/startup.h"

#include "platform/dos_version.h"
#include "platform/platform.h"

uint16_t argc = 1;
char* argv[ARGV_ENTRIES];
uint16_t commandTailLength;
static char programPath[PROGRAM_PATH_BYTES];

namespace {

constexpr uint16_t ENVIRONMENT_SCAN_LIMIT = 0x8000;

}  // namespace

uint16_t ProgramPath(char* buffer) {
    if (DosMajorVersion() < 3) return 0;
    const uint16_t env = EnvSegment;
    // The variables end with the first pair of NULs; a word count and the path follow.
    uint16_t off = 0;
    while (platform::PeekByte(env, off) != 0 || platform::PeekByte(env, off + 1) != 0) {
        if (++off >= ENVIRONMENT_SCAN_LIMIT - 1) return 0;
    }
    off += 4;
    for (uint16_t i = 0; i < PROGRAM_PATH_BYTES; ++i) {
        buffer[i] = static_cast<char>(platform::PeekByte(env, off + i));
        if (buffer[i] == 0) return i;
    }
    return 0;
}

void SplitCommandTail() {
    if (ProgramPath(programPath) != 0) argv[0] = programPath;
    char* p = CommandTailText();
    while (p[commandTailLength]) ++commandTailLength;
    SplitWords(p);
}

namespace {

// DOS command lines take Tab for a blank, as COMMAND.COM does.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void SplitWords(char* p) {
    while (IsBlank(*p)) ++p;
    bool inWord = false;
    for (; *p; ++p) {
        if (IsBlank(*p)) {
            *p = 0;
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            if (argc < ARGV_ENTRIES) argv[argc] = p;
            ++argc;
        }
    }
}
