// The screen state every console routine shares, with the values the program
// starts with, and the video writer table that display setup fills.
#include "console/screen.h"
#include "platform/video.h"

uint16_t videoBase = MONO_VIDEO_SEGMENT;
uint16_t videoSegment = MONO_VIDEO_SEGMENT;
uint16_t statusPort = 0;
uint16_t column = 0;
uint16_t row = 0;
uint8_t attribute = 0x07;
uint16_t insertCursorShape = 0x000C;
uint16_t normalCursorShape = 0x0B0C;
uint16_t rows = 0;
uint16_t columns = 0;
uint16_t cellCount = 0;
uint16_t screenBytes = 0;
uint16_t rowBytes = 0;
uint8_t videoMode = 0;
uint8_t activePage = 0;
uint8_t needsRetraceSync = 0;
uint8_t isColour = 0;
int16_t cursorSaveDepth = -1;
uint16_t savedCursorShape = 0;
uint16_t savedCursorPosition = 0;

VideoWriters videoWriters;
