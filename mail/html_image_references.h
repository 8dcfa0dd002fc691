#pragma once
// The image references of HTML mail: the "SRC" value of every "<IMG " tag and the "BACKGROUND"
// value of the first "<BODY " tag. CFindReplaceManeger is the find-and-replace engine; these are
// its members that read and rewrite image references.
//
// A value that contains "ftp://", "http://" or "https://" (with case) is remote; every other
// non-empty value is local, "cid:" and other schemes included.

#include <QString>
#include <QStringList>

class CFindReplaceManeger {
public:
    static constexpr int kMaxImages = 50;

    // The HTML with every relative local reference (at most kMaxImages) made absolute against
    // baseFolder, with "file://" in front when AddFileUrlPrefix is on. values gets one entry per
    // local reference met: the relative value itself, or an empty text for a value that is left
    // as it is (a file URL, a drive path or an absolute path). Remote and empty values get no
    // entry. count (when given) gets the number of entries.
    QString RewriteImagesForDisplay(const QString& html, QStringList* values, const QString& baseFolder,
                                    int* count) const;
};

// The program's one find-and-replace engine.
CFindReplaceManeger& TheFindReplaceManager();
