// The substitution's resident data; the callback SubstituteKey itself is
// remapper/substitute.asm, whose numbers the build checks (remapper/substitute.inc).
#include "remapper/remapper.h"
#include "resident/kernel.h"

uint16_t SubstitutionList[3] = {FEED_LITERAL, 0, FEED_END};
uint8_t PrivateStack[PRIVATE_STACK_BYTES] __attribute__((aligned(2)));

static_assert(SCAN_F11 == LAST_PLAIN_SCAN + 1, "F11 is the first key the plain functions drop");
// The callback finds the replacement at slot * 2 from the table's start.
static_assert(sizeof(KeyCode) == 2 && offsetof(RemapTable, slots) == 0);
