#include <sys/prctl.h>
#include <sys/resource.h>

#include "core/platform/core_dumps.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QINGLUAN_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QINGLUAN_SANITIZED 1
#endif

namespace platform {

void DisableCoreDumps() {
#ifndef QINGLUAN_SANITIZED
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Both: a system set to suid_dumpable=2 still dumps a non-dumpable process, and a
    // core_pattern that pipes to a handler ignores the limit.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
#endif
}

}  // namespace platform
