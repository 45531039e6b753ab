#include "core/platform/core_dumps.h"

namespace platform {

// Windows writes no dump unless Windows Error Reporting is set up to keep them for the
// whole machine, which is the administrator's choice.
void DisableCoreDumps() {}

}  // namespace platform
