/*
 * Keeps one progress callback for the whole program; each scope holds the previous one and
 * restores it, so nested scopes must end in reverse order of construction.
 */
#include "views/list/purge_progress.h"

namespace {

// Interface thread only: compaction runs there.
PurgeProgress& Listener()
{
    static PurgeProgress listener;
    return listener;
}

}  // namespace

ScopedPurgeProgress::ScopedPurgeProgress(PurgeProgress progress) : previous_(std::move(Listener()))
{
    Listener() = std::move(progress);
}

ScopedPurgeProgress::~ScopedPurgeProgress()
{
    Listener() = std::move(previous_);
}

void ReportPurgeProgress(qint64 copied, qint64 total)
{
    if (const PurgeProgress& listener = Listener())
        listener(copied, total);
}
