// The substitution's resident data; the callback SubstituteKey itself is
// remapper/substitute.asm, whose numbers are pinned here.
#include "remapper/remapper.h"
#include "resident/kernel.h"

uint16_t SubstitutionList[3] = {FEED_LITERAL, 0, FEED_END};
uint8_t PrivateStack[PRIVATE_STACK_BYTES] __attribute__((aligned(2)));

static_assert(CHAR_EXTENDED == 0x00 && CHAR_GRAY == 0xE0 && REMAP_FIRST_SCAN == 0x3B && REMAP_LAST_SCAN == 0x8C &&
                  SUBSTITUTION_WAIT_TICKS == 5 && SCAN_F11 == 0x84 + 1,
              "as in remapper/substitute.inc");
// The callback finds the replacement at slot * 2 from the table's start.
static_assert(sizeof(KeyCode) == 2 && offsetof(RemapTable, slots) == 0);
