// The registration dialogs of fixed subjects, fixed bodies, reply and forward headers: each kind's
// capacity, content length and first entry; the subject's one-line content; the forward dialog's
// quote mark. OK writes only what changed, and the files of renamed and deleted titles go only
// after every write succeeded: a write that fails is said, keeps the dialog open and loses no
// template. Hostile template files (far too long, holding NUL) are left as they are.

#include "editor/template/fixed_text_dialog.h"
#include "editor/template/quote_header_dialog.h"

#include "foundation/data_folder.h"
#include "platform/modal.h"
#include "support/beep_counter.h"
#include "support/modal_recorder.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

template <typename T>
T* RegistrationControl(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

class TemplateRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        folder_ = root_.path() + u"/Template/"_s;
        ASSERT_TRUE(QDir().mkpath(folder_));
        savedFolder_ = DataFolders.templateFolder;
        DataFolders.templateFolder = folder_;
    }
    void TearDown() override { DataFolders.templateFolder = savedFolder_; }

    // The content control of any kind: a multi-line edit, or the subject's single-line one.
    static void SetContent(CTemplateDialog& dialog, const QString& text)
    {
        if (auto* line = RegistrationControl<QLineEdit>(&dialog, CSubjectDialog::ContentEditId))
            line->setText(text);
        else
            RegistrationControl<QPlainTextEdit>(&dialog, kTemplateContentEditId)->setPlainText(text);
    }
    static void Type(CTemplateDialog& dialog, const QString& title, const QString& content)
    {
        RegistrationControl<QLineEdit>(&dialog, kTemplateTitleEditId)->setText(title);
        SetContent(dialog, content);
    }
    QByteArray FileBytes(const QString& name) const
    {
        QFile file(folder_ + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QByteArray Utf16(const QString& text)
    {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

    QTemporaryDir root_;
    QString folder_;
    QString savedFolder_;
};

struct KindCase {
    const char* name;
    std::function<std::unique_ptr<CTemplateDialog>()> make;
    int capacity;
    qsizetype contentLimit;
    QString extension;
    bool firstShownWithoutChoice;
    bool singleLine;
};

const KindCase kKinds[] = {
    {"fixed subjects", [] { return std::make_unique<CSubjectDialog>(); }, 100, 256, u".sub"_s, true, true},
    {"fixed bodies", [] { return std::make_unique<CBodyDialog>(); }, 100, 102400, u".bdy"_s, true, false},
    {"reply headers", [] { return std::make_unique<CReplyDialog>(); }, 30, 10240, u".rpy"_s, false, false},
    {"forward headers", [] { return std::make_unique<CForwardDialog>(); }, 30, 10240, u".fwd"_s, false, false},
};

TEST_F(TemplateRegistrationTest, EachKindKeepsItsCapacityLimitAndFirstEntry)
{
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const BeepCounter counter;
        std::unique_ptr<CTemplateDialog> dialog = kind.make();
        EXPECT_EQ(RegistrationControl<QLineEdit>(dialog.get(), CSubjectDialog::ContentEditId) != nullptr,
                  kind.singleLine);
        for (int i = 0; i < kind.capacity - 1; ++i)
            dialog->m_titles.append(u"既存"_s + QString::number(i));
        dialog->OnInitDialog();
        // Without a title chosen: subjects and bodies show the first in list order, the others none.
        EXPECT_EQ(RegistrationControl<QLineEdit>(dialog.get(), kTemplateTitleEditId)->text(),
                  kind.firstShownWithoutChoice ? u"既存0"_s : QString());

        // Exactly the limit is taken; one character more is refused with a beep.
        Type(*dialog, u"長い"_s, QString(kind.contentLimit + 1, u'あ'));
        dialog->OnAdd();
        EXPECT_EQ(beeps, 1);
        Type(*dialog, u"長い"_s, QString(kind.contentLimit, u'あ'));
        dialog->OnAdd();
        EXPECT_EQ(dialog->m_titles.size(), kind.capacity);
        EXPECT_EQ(dialog->Contents().last().size(), kind.contentLimit);

        // The list is full: only a beep, the edits keep their text.
        Type(*dialog, u"もう一つ"_s, u"本文"_s);
        dialog->OnAdd();
        EXPECT_EQ(beeps, 2);
        EXPECT_EQ(dialog->m_titles.size(), kind.capacity);
        EXPECT_EQ(RegistrationControl<QLineEdit>(dialog.get(), kTemplateTitleEditId)->text(), u"もう一つ"_s);

        ASSERT_TRUE(dialog->OnOk());
        EXPECT_EQ(FileBytes(u"長い"_s + kind.extension), Utf16(QString(kind.contentLimit, u'あ')));
    }
}

TEST_F(TemplateRegistrationTest, ABodyIsStoredWithCrLfAndTheRenamedTitleLosesItsFile)
{
    ASSERT_TRUE(CTemplateManeger::WriteBodyContent(u"A"_s, u"古い本文"_s));
    CBodyDialog dialog;
    dialog.m_titles = {u"A"_s};
    dialog.OnInitDialog();
    Type(dialog, u"  挨拶  "_s, u"いつもお世話になっております。\n山田です。"_s);
    dialog.OnReplace();
    ASSERT_EQ(dialog.m_titles, QStringList{u"挨拶"_s});
    ASSERT_TRUE(dialog.OnOk());
    EXPECT_EQ(dialog.m_selectedTitle, u"挨拶"_s);
    EXPECT_EQ(FileBytes(u"挨拶.bdy"_s), Utf16(u"いつもお世話になっております。\r\n山田です。"_s));
    EXPECT_FALSE(QFile::exists(folder_ + u"A.bdy"_s));
}

TEST_F(TemplateRegistrationTest, AFailedWriteIsSaidKeepsTheDialogOpenAndDeletesNothing)
{
    ASSERT_TRUE(CTemplateManeger::WriteSubjectContent(u"old"_s, u"古い件名"_s));
    // The new title's file cannot be written: a folder stands where it would go.
    ASSERT_TRUE(QDir().mkpath(folder_ + u"new.sub"_s));
    CSubjectDialog dialog;
    dialog.m_titles = {u"old"_s};
    dialog.OnInitDialog();
    Type(dialog, u"new"_s, u"新しい件名"_s);
    dialog.OnReplace();
    ASSERT_EQ(dialog.m_titles, QStringList{u"new"_s});
    {
        const ModalRecorder boxes;
        EXPECT_FALSE(dialog.OnOk());
        EXPECT_EQ(boxes.count(), 1) << "the failure was not said";
    }
    EXPECT_EQ(FileBytes(u"old.sub"_s), Utf16(u"古い件名"_s)) << "the old title's file went before the new was written";

    // Once the way is clear, the same OK goes through and only then the old file goes.
    ASSERT_TRUE(QDir(folder_ + u"new.sub"_s).removeRecursively());
    EXPECT_TRUE(dialog.OnOk());
    EXPECT_EQ(FileBytes(u"new.sub"_s), Utf16(u"新しい件名"_s));
    EXPECT_FALSE(QFile::exists(folder_ + u"old.sub"_s));
}

TEST_F(TemplateRegistrationTest, HostileFilesTheUserLeftAloneStayAsTheyAre)
{
    // A body file of 10 MB reads as empty (over the kind's limit); one holding NUL reads whole.
    const QByteArray huge(10 * 1024 * 1024, 'x');
    const QByteArray withNul = Utf16(u"前\0後"_s);
    for (const auto& [name, bytes] : {std::pair{u"巨大.bdy"_s, huge}, std::pair{u"NUL入り.bdy"_s, withNul}}) {
        QFile file(folder_ + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    CBodyDialog dialog;
    dialog.m_titles = {u"巨大"_s, u"NUL入り"_s};
    dialog.m_selectedTitle = u"巨大"_s;
    dialog.OnInitDialog();
    EXPECT_TRUE(RegistrationControl<QPlainTextEdit>(&dialog, kTemplateContentEditId)->toPlainText().isEmpty());
    EXPECT_EQ(dialog.Contents()[1], u"前\0後"_s);
    Type(dialog, u"追加"_s, u"本文"_s);
    dialog.OnAdd();
    ASSERT_TRUE(dialog.OnOk());
    EXPECT_EQ(FileBytes(u"巨大.bdy"_s).size(), huge.size()) << "an unread file was written over";
    EXPECT_EQ(FileBytes(u"NUL入り.bdy"_s), withNul);
    EXPECT_EQ(FileBytes(u"追加.bdy"_s), Utf16(u"本文"_s));
}

TEST_F(TemplateRegistrationTest, ForwardDialogExchangesOrHidesItsQuoteMark)
{
    {
        CForwardDialog dialog;
        dialog.m_quoteMark = u">"_s;
        dialog.OnInitDialog();
        auto* mark = RegistrationControl<QLineEdit>(&dialog, CForwardDialog::QuoteMarkEditId);
        EXPECT_FALSE(mark->isHidden());
        EXPECT_EQ(mark->text(), u">"_s);
        EXPECT_EQ(mark->maxLength(), CForwardDialog::MaxQuoteMarkChars);
        mark->setText(u"| "_s);
        ASSERT_TRUE(dialog.OnOk());
        EXPECT_EQ(dialog.m_quoteMark, u"| "_s);
    }
    {
        CForwardDialog dialog;
        dialog.m_quoteMark = u">"_s;
        dialog.m_hideQuoteMark = 1;
        dialog.OnInitDialog();
        EXPECT_TRUE(RegistrationControl<QLineEdit>(&dialog, CForwardDialog::QuoteMarkEditId)->isHidden());
        EXPECT_TRUE(dialog.findChild<QWidget*>(QString::number(CForwardDialog::QuoteMarkLabelId))->isHidden());
        ASSERT_TRUE(dialog.OnOk());
        EXPECT_EQ(dialog.m_quoteMark, u">"_s);
    }
}

TEST_F(TemplateRegistrationTest, RunModallyByTheirClassNames)
{
    ModalRecorder recorder;
    CSubjectDialog subject;
    EXPECT_EQ(subject.DoModal(), platform::IDCANCEL);
    CBodyDialog body;
    EXPECT_EQ(body.DoModal(), platform::IDCANCEL);
    CReplyDialog reply;
    EXPECT_EQ(reply.DoModal(), platform::IDCANCEL);
    CForwardDialog forward;
    EXPECT_EQ(forward.DoModal(), platform::IDCANCEL);
    EXPECT_EQ(recorder.texts(),
              (QStringList{u"CSubjectDialog"_s, u"CBodyDialog"_s, u"CReplyDialog"_s, u"CForwardDialog"_s}));
}

}  // namespace
