// Critical errors: a drive that is not ready, a disk that is write-protected.
#include "pcsim/core.h"
#include "platform/cpu_flags.h"

namespace pcsim::detail {

void Core::CriticalDueService() { SetFlags(Flags() | platform::FLAG_ZF); }

}  // namespace pcsim::detail
