#pragma once
// Preparing an HTML document for display: a base tag in its head is turned into a comment, so
// that relative links and images resolve against the local copy and not against an address the
// sender chose.

#include <QString>
#include <QStringView>

class CHtmlManeger {
public:
    virtual ~CHtmlManeger() = default;

    // The text between the end of the head start tag and "</HEAD>" (case ignored); start gets
    // where it begins. Empty when the document has no such head.
    QString GetHeadContent(QStringView html, qsizetype* start) const;
    // The first base tag of a head text: with wholeTag the tag from "<BASE" through its ">"
    // (position: where "<BASE" starts), else its trimmed inside (position: just behind "<BASE").
    // Empty when there is none.
    QString GetBaseTag(QStringView head, bool wholeTag, qsizetype* position) const;
    // The html with the head's base tag, when it carries an href, inside "<!-- " and " -->";
    // otherwise the html unchanged.
    QString CommentOutBaseTag(const QString& html) const;
};

// The program's one HTML manager.
const CHtmlManeger& TheHtmlManager();
