#pragma once

namespace platform {

// Both programs hold every site's password in memory: no core dump of them (on Linux
// the process is made non-dumpable, which also keeps other processes of the same user
// from reading its memory, and its core size limit is 0). Called first thing in main.
// Builds with a sanitizer keep dumping, since their leak check must trace the process.
void DisableCoreDumps();

}  // namespace platform
