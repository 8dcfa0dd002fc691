/*
 * Checks that SanitizeFileNameChars turns names from outside into names usable for a file. One
 * table serves two tests: the first compares each result with the expected text, the second
 * creates a real file under that name in a temporary folder and looks where it landed. The second
 * test thus covers the rows added to the table later without further work.
 */
#include "mail/safe_file_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The length counts UTF-16 units, as QString does, and 0 switches the whole treatment off. An
// emoji takes two units: "ab" plus one is four long, so a limit of 3 would split the pair and the
// result falls back to "ab".
struct SafeNameCase {
    const char* name;
    QString input;
    int maxLength;
    QChar replacement;
    QString expected;
};

const SafeNameCase kSafeNameCases[] = {
    {"plain name unchanged", u"report.txt"_s, 100, u'_', u"report.txt"_s},
    {"every separator and reserved character", u"a\\b/c:d,e;f*g?h\"i<j>k|l.txt"_s, 100, u'_',
     u"a_b_c_d_e_f_g_h_i_j_k_l.txt"_s},
    {"control characters", u"tab\there\x01\x1f.txt"_s, 100, u'_', u"tab_here__.txt"_s},
    {"no-break space", u"名前\u00A0付き.txt"_s, 100, u'_', u"名前_付き.txt"_s},
    {"trimmed at both ends", u"  spaced name.txt  "_s, 100, u'_', u"spaced name.txt"_s},
    {"a control at the end is replaced, not trimmed", u"name.txt\t"_s, 100, u'_', u"name.txt_"_s},
    {"cut before replacing", u"abcdef/gh"_s, 6, u'_', u"abcdef"_s},
    {"cut keeps no half of a pair", u"ab\U0001F600"_s, 3, u'_', u"ab"_s},
    {"only forbidden characters, blank replacement", u"\\/:*?"_s, 100, u' ', u"Attach$"_s},
    {"only blanks", u"   "_s, 100, u'_', u"Attach$"_s},
    {"single dot", u"."_s, 100, u'_', u"Attach$"_s},
    {"two dots", u".."_s, 100, u'_', u"Attach$"_s},
    {"two dots with blanks", u" .. "_s, 100, u'_', u"Attach$"_s},
    {"two dots left by the replacement", u"..\n"_s, 100, u' ', u"Attach$"_s},
    {"three dots are a name", u"..."_s, 100, u'_', u"..."_s},
    {"parent path loses its separator", u"../secret"_s, 100, u'_', u".._secret"_s},
    {"empty name unchanged", QString(), 100, u'_', QString()},
    {"length 0 leaves the name alone", u"a/b"_s, 0, u'_', u"a/b"_s},
};

TEST(SanitizeFileNameChars, Table)
{
    for (const SafeNameCase& c : kSafeNameCases)
        EXPECT_EQ(SanitizeFileNameChars(c.input, c.maxLength, c.replacement), c.expected) << c.name;
}

// Every name the function gives, used as a file name in a folder, makes a new file in that
// folder: none names the folder itself or its parent.
TEST(SanitizeFileNameChars, ResultsAreFilesInTheirFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"inbox"_s)));
    const QString folder = root.filePath(u"inbox"_s);
    for (const SafeNameCase& c : kSafeNameCases) {
        // These rows come back unchanged, so the result may be empty or still hold a separator and
        // cannot serve as a file name here.
        if (c.input.isEmpty() || c.maxLength == 0)
            continue;
        const QString name = SanitizeFileNameChars(c.input, c.maxLength, c.replacement);
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
        file.close();
        const QFileInfo info(file.fileName());
        EXPECT_TRUE(info.isFile()) << c.name;
        // Both sides are canonical, so a temporary folder reached through a symbolic link still
        // compares equal.
        EXPECT_EQ(info.canonicalPath(), QFileInfo(folder).canonicalFilePath()) << c.name;
        // Several rows give the same "Attach$", and each must start without the file of the row
        // before.
        ASSERT_TRUE(QFile::remove(file.fileName())) << c.name;
    }
    // A name that climbed out of the inbox would have left its file here, in the parent.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
