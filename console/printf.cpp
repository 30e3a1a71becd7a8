// PrintFormatted: the formatter with its output going through the teletype.
#include "console/format.h"
#include "console/screen.h"

namespace {

void ToTeletype(char ch, void*) { PutTeletype(ch); }

}  // namespace

int16_t PrintFormatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int16_t count = FormatToSink(&ToTeletype, nullptr, format, args);
    va_end(args);
    PlaceCursor();
    return count;
}
