// KEYCODES /?: the usage text on standard output; exit code 0.
#pragma once

#include <stdint.h>

uint16_t ShowKeycodesHelp();
