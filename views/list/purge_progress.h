#pragma once
// Progress of a purge (the compaction of one folder): the bytes of the kept messages copied so
// far and in all, told after each piece of the copy to the one listener that a run installs for
// its length, so that a long compaction can show where it is.

#include <QtGlobal>

#include <functional>

using PurgeProgress = std::function<void(qint64 copied, qint64 total)>;

// Installs the listener while it lives; the one before it comes back at its end.
class ScopedPurgeProgress {
public:
    explicit ScopedPurgeProgress(PurgeProgress progress);
    ~ScopedPurgeProgress();
    ScopedPurgeProgress(const ScopedPurgeProgress&) = delete;
    ScopedPurgeProgress& operator=(const ScopedPurgeProgress&) = delete;

private:
    PurgeProgress previous_;
};

// Tells the installed listener, if any.
void ReportPurgeProgress(qint64 copied, qint64 total);
