#pragma once
// The program's small library of plain string searches over UTF-16 text (and one twin over byte
// text), called from the HTML scanners of the mail manager, the web services, the editor's find,
// the regular-expression engine and the quick search. Nothing here changes the text it reads.
//
// Without regard to case folds only the 26 ASCII capitals onto their small forms; full-width and
// accented letters compare exactly.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <mutex>
#include <set>

class CFindReplaceManeger {
public:
    virtual ~CFindReplaceManeger() = default;

    // 0 when the first n units are equal (and when n is 0); else -1 or +1 by the first differing
    // unit compared as unsigned 16-bit numbers (a's unit smaller: -1).
    static int CompareWideCharsN(const QChar* a, const QChar* b, qsizetype n);

    // The first (firstMatch) or last match of the pattern that starts in [start, end); nullptr when
    // none. A candidate is compared over the pattern's whole length from its start, so units after
    // end are read, up to textEnd (nullptr: end; before end, it ends the starts too); a unit at or
    // past textEnd reads as NUL, so a match never runs past textEnd. trailingBlank: a pattern of 2 or more units whose
    // last unit is a blank accepts any unit up to U+0020 (or the text's end) in that place. An empty pattern finds
    // nothing.
    static const QChar* SearchWideText(const QChar* start, const QChar* end, QStringView pattern, bool firstMatch,
                                       bool matchCase, bool trailingBlank, const QChar* textEnd = nullptr);
    // The same over Shift_JIS bytes; a double-byte character compares as one character, folded
    // with its case partner (the full-width capitals) when matchCase is off.
    static const char* SearchByteText(const char* start, const char* end, QByteArrayView pattern, bool firstMatch,
                                      bool matchCase, bool trailingBlank, const char* textEnd = nullptr);

    // Just after the first ">" in [start, end), or end when there is none.
    static const QChar* SkipPastFirstGreaterThan(const QChar* start, const QChar* end);

    // The value of the named attribute of the HTML tag that begins at tagStart (searched up to the
    // text end set below), or an empty string; *valuePosition gets the value's first unit, or
    // nullptr.
    QString GetHtmlTagAttributeValue(const QChar* tagStart, QStringView attributeName,
                                     const QChar** valuePosition) const;

    // One past the last unit of the text that GetHtmlTagAttributeValue reads; its caller sets it.
    const QChar* textEnd = nullptr;

    // ---- Image references of HTML mail (their code lives with the mail store, which uses them)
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

// The program's one instance.
extern CFindReplaceManeger FindReplaceManeger;
