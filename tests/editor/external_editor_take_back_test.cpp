// Taking back an external editor's work file: one larger than a message may be is not taken at
// all, so that the composition never shrinks to the file's start.

#include "editor/document/tesmo_doc.h"
#include "foundation/mailer_settings.h"
#include "support/scoped_setting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ExternalEditorTakeBack, AWorkFileOverTheMessageLimitKeepsTheDocument)
{
    QTemporaryDir folder;
    const ScopedSetting<int> limit(MaxReceiveMailLen, 1024);
    std::unique_ptr<CTesmoDoc> doc = CTesmoDoc::Create();
    ASSERT_TRUE(doc);
    const QString original = u"元の本文\r\n"_s;
    ASSERT_TRUE(doc->BufferEdits().InsertText(0, reinterpret_cast<const char16_t*>(original.utf16()),
                                              std::uint32_t(original.size()), false));
    doc->externalEditorFile = folder.filePath(u"$kor001.txt"_s);

    struct Case {
        const char* name;
        qsizetype bytes;
        bool taken;
    };
    const Case cases[] = {{"one byte over", 1025, false}, {"at the limit", 1024, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(doc->externalEditorFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.bytes, 'x'));
        file.close();
        EXPECT_EQ(doc->ReloadFromExternalEditor(), c.taken);
        QString text;
        doc->GetWholeText(text);
        EXPECT_EQ(text, c.taken ? QString(c.bytes, u'x') : original);
        EXPECT_FALSE(doc->externalEditorFile.isEmpty());
    }
}

}  // namespace
