#pragma once
// The image references of HTML mail: the "SRC" value of every "<IMG " tag and the "BACKGROUND"
// value of the first "<BODY " tag. CFindReplaceManeger is the find-and-replace engine; these are
// its members that read and rewrite image references.
//
// A value that contains "ftp://", "http://" or "https://" (with case) is remote; every other
// non-empty value is local, "cid:" and other schemes included.

#include <QString>
#include <QStringList>

#include <mutex>
#include <set>

class CFindReplaceManeger {
public:
    static constexpr int kMaxImages = 50;

    // Only images that the user inserted into the composition, or that belong to the message being
    // replied to or forwarded, travel with an HTML mail: a reference that HTML from outside names
    // ("file:///home/...", "../../.ssh/...") is never read and sent. The editor allows each image
    // the user inserts; RewriteImagesForDisplay allows the images of the message it shows that lie
    // inside that message's folder. Paths are compared after resolving "." and ".." and links.
    void AllowInlineImage(const QString& path);
    bool IsInlineImageAllowed(const QString& path) const;
    void ClearAllowedInlineImages();

    // True when the HTML refers to at least one local image that it may carry.
    bool HasLocalInlineImages(const QString& html) const;
    // The HTML with every local image reference it may carry (at most kMaxImages) replaced by
    // "cid:" + a new content id; paths and ids get the files and their ids in order. Other
    // references stay as they are. At kMaxImages the user is told (message 59715).
    QString RewriteImagesForSending(const QString& html, QStringList* paths, QStringList* ids, int* count) const;
    // The "SRC" value of the "<IMG " tag at tagStart (the "BACKGROUND" value of a "<BODY " tag):
    // value and its position (-1 without the attribute); returns the position after the tag's ">".
    qsizetype ScanImgTag(const QString& html, qsizetype tagStart, QString* value, qsizetype* valuePosition) const;
    qsizetype ScanBodyTag(const QString& html, qsizetype tagStart, QString* value, qsizetype* valuePosition) const;

    // The HTML with every relative local reference (at most kMaxImages) made absolute against
    // baseFolder, with "file://" in front when AddFileUrlPrefix is on. values gets one entry per
    // local reference met: the relative value itself, or an empty text for a value that is left
    // as it is (a file URL, a drive path or an absolute path). Remote and empty values get no
    // entry. count (when given) gets the number of entries.
    QString RewriteImagesForDisplay(const QString& html, QStringList* values, const QString& baseFolder,
                                    int* count) const;

private:
    void allowImage(const QString& path) const;

    // Guarded by allowedMutex_: the display rewrite (a reader) records images as it goes.
    mutable std::mutex allowedMutex_;
    mutable std::set<QString> allowedImages_;
};

// The program's one find-and-replace engine.
CFindReplaceManeger& TheFindReplaceManager();
