// What a resident VORTREL copy is known by: the identifier and version that
// its code-segment header carries. The editor looks for a copy by them.
#pragma once

#include "resident/startup.h"

constexpr IdentityDescriptor VORTREL_IDENTITY = {8, {'V', 'R', 'T', 'L'}, 0x0064};
