#pragma once

#include <cstdint>

struct RunContext;
struct SiteConfig;

// The pauses of a site job: between its articles, and after exchanges that got no answer.

// Whether the run or this site was asked to stop.
bool StopAsked(RunContext& run, const SiteConfig& site);

// Waits `ms`, ending early on a stop of the run and also on a stop of this site, which
// would otherwise sit out a long pause before it finishes.
void PauseUnlessStopped(RunContext& run, const SiteConfig& site, std::int64_t ms);

// Counts the exchanges in a row that got no answer at all. An answer of any kind, even
// one without the marker, means the site is up again.
void NoteExchange(RunContext& run, SiteConfig& site, bool succeeded);

// Cheap shared hosts restart their web servers often: after exchanges that got no answer
// the next try waits, longer each time, instead of spending the site's tries within a
// second of a short outage. False when a stop ended the wait.
bool WaitOutOutage(RunContext& run, const SiteConfig& site);
