#include "transport/macro_list.h"

#include "foundation/data_folder.h"
#include "support/scoped_install.h"
#include "support/scoped_setting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

TEST(MacroList, WithoutAnInstalledListNamesTheMacroFilesOfTheFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name : {u"朝の整理.mac"_s, u"Archive.mac"_s, u"notes.txt"_s, u"old.mac.bak"_s}) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"sub.mac"_s));
    const ScopedSetting macroFolder(DataFolders.macroFolder, folder.path() + u'/');
    const ScopedInstall<MacroListSource> none(SetMacroListSource, nullptr);

    QStringList names = LoadMacroList();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{u"Archive"_s, u"朝の整理"_s}));

    // An installed list is used as it is, cut to the most a list holds.
    struct LongList final : MacroListSource {
        QStringList MacroNames() override
        {
            QStringList many;
            for (int i = 0; i < kMaxMacroListEntries + 5; ++i)
                many << u"macro%1"_s.arg(i);
            return many;
        }
    } longList;
    const ScopedInstall installed(SetMacroListSource, &longList);
    const QStringList cut = LoadMacroList();
    EXPECT_EQ(cut.size(), kMaxMacroListEntries);
    EXPECT_EQ(cut.back(), u"macro399"_s);
}

}  // namespace
