/*
 * Paces a site job. NoteExchange keeps a count in the site's run state of exchanges in a row that
 * got no answer, WaitOutOutage turns that count into a doubling pause, and PauseUnlessStopped
 * sleeps it in short slices that end on a stop.
 */
#include "run/outage_wait.h"

#include <algorithm>
#include <climits>

#include "core/events.h"
#include "run/run_context.h"

namespace {

// Example: firstMs 500, maxMs 8000, three failures give 500, 1000, 2000. Doubling stops once maxMs
// is reached, so a huge count costs few steps.
std::int64_t OutagePauseMs(const OutagePauses& pauses, std::int32_t silentFailures) {
    if (silentFailures <= 0) return 0;
    std::int64_t ms = std::max<std::int64_t>(pauses.firstMs, 0);
    for (std::int32_t i = 1; i < silentFailures && ms < pauses.maxMs; ++i) ms *= 2;
    return std::min(ms, pauses.maxMs);
}

}  // namespace

bool StopAsked(RunContext& run, const SiteConfig& site) {
    return run.state.stopRequested.load() || site.run.stopRequested.load();
}

void PauseUnlessStopped(RunContext& run, const SiteConfig& site, std::int64_t ms) {
    std::int64_t left = ms;
    while (left > 0 && !StopAsked(run, site)) {
        // Slices of 10 ms mean a stop is noticed within about 10 ms.
        const std::int64_t slice = std::min<std::int64_t>(left, 10);
        WaitMs(slice, &run.state.stopRequested);
        left -= slice;
    }
}

void NoteExchange(RunContext& run, SiteConfig& site, bool succeeded) {
    if (succeeded || !run.ops.answered || run.ops.answered(site)) {
        site.run.silentFailures = 0;
    } else if (site.run.silentFailures < INT32_MAX) {
        site.run.silentFailures += 1;
    }
}

bool WaitOutOutage(RunContext& run, const SiteConfig& site) {
    PauseUnlessStopped(run, site, OutagePauseMs(run.ops.outagePauses, site.run.silentFailures));
    return !StopAsked(run, site);
}
