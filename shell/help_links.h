#pragma once
// The user's links for the Help menu: "favor.txt" in the data folder's Template folder, one link a
// line ("text<TAB>target"; "//" a separator), read once at start-up.

#include <QString>
#include <QStringView>

#include <vector>

class COhManeger {
public:
    struct Link {
        QString name;
        QString target;
    };
    static constexpr int kMaxLinks = 100;
    static constexpr qint64 kMaxFileBytes = 40000;
    static constexpr qsizetype kMaxNameChars = 100;
    static constexpr qsizetype kMaxTargetChars = 300;
    // The name of a link that stands for a separator.
    static constexpr QStringView kSeparatorName = u"//";
    // A target that is only there for tests of the menu: choosing it does nothing.
    static constexpr QStringView kTestTarget = u"$T#est_$#";

    // Reads the file; a missing, empty or unreadable one leaves the links as they were.
    void Load(const QString& templateFolder);
    // The links of a text as the file holds it (at most kMaxLinks lines); an empty text changes
    // nothing.
    void Parse(QStringView text);
    const std::vector<Link>& Links() const { return links_; }

private:
    std::vector<Link> links_;
};

COhManeger& TheOhManager();
