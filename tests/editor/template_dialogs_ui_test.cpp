// The registration dialogs of signatures and extra headers, driven as a user would: titles trimmed
// and checked, the capacity, the content rules (extra headers take only whole lines of the user's
// own fields), Add, Replace and Delete on the sorted list, the files written only at OK, the
// account and From of the extra-header dialog, and the keyboard's way through both.

#include "editor/template/exheader_dialog.h"
#include "editor/template/sign_dialog.h"

#include "foundation/account_records.h"
#include "foundation/data_folder.h"
#include "platform/modal.h"
#include "support/beep_counter.h"
#include "support/dialog_keyboard.h"
#include "transport/account_table.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// The dialogs name each control by its numeric id in decimal, and the search goes by that name and
// the type T. A wrong id or type gives null, which the callers here dereference without a check.
template <typename T>
T* Control(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

// The dialogs read the template folder and the account table from globals. The fixture points the
// first at a temporary folder, fills the second with two known accounts, and puts both back
// afterwards, so that tests see neither the user's data nor each other's.
class TemplateDialogTest : public ::testing::Test {
protected:
    static constexpr int kWork = 0;
    // Slot 1 stays empty between the two accounts. The personal account is therefore slot 2 but
    // the second entry in a list of two, and code that mixes up slot and list position shows
    // itself.
    static constexpr int kPersonal = 2;

    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        // The slash at the end is needed, because file names are appended to this folder directly,
        // as in folder_ + "B.sig".
        folder_ = root_.path() + u"/Template/"_s;
        ASSERT_TRUE(QDir().mkpath(folder_));
        savedFolder_ = DataFolders.templateFolder;
        DataFolders.templateFolder = folder_;
        CAccountManeger& table = TheAccountManager();
        for (int i = 0; i < kMaxAccounts; ++i) {
            // Each slot is saved and then reset, so accounts left in the table by other code
            // cannot appear in the dialog's list.
            savedSlots_[size_t(i)] = *table.Slot(i);
            *table.Slot(i) = AccountTableSlot();
        }
        for (const auto& [index, name, address] : {std::tuple{kWork, u"仕事"_s, u"taro@example.jp"_s},
                                                   std::tuple{kPersonal, u"個人"_s, u"t.yamada@example.net"_s}}) {
            AccountTableSlot* slot = table.Slot(index);
            slot->inUse = 1;
            slot->accountName = name;
            slot->displayName = u"山田 太郎"_s;
            slot->mailAddress = address;
        }
    }
    void TearDown() override
    {
        // Only the globals need restoring here; the files go with root_ when the fixture is
        // destroyed.
        DataFolders.templateFolder = savedFolder_;
        for (int i = 0; i < kMaxAccounts; ++i)
            *TheAccountManager().Slot(i) = savedSlots_[size_t(i)];
    }

    // Sets both edits at once and replaces what they held, without key events. Nothing is
    // registered until a test calls OnAdd or OnReplace.
    static void Type(QDialog& dialog, const QString& title, const QString& content)
    {
        Control<QLineEdit>(&dialog, kTemplateTitleEditId)->setText(title);
        Control<QPlainTextEdit>(&dialog, kTemplateContentEditId)->setPlainText(content);
    }
    static QString ShownTitle(QDialog& dialog) { return Control<QLineEdit>(&dialog, kTemplateTitleEditId)->text(); }
    static QString ShownContent(QDialog& dialog)
    {
        return Control<QPlainTextEdit>(&dialog, kTemplateContentEditId)->toPlainText();
    }
    // Reads the rows as the user sees them, sorted, which tests compare apart from m_titles.
    static QStringList ListOrder(QDialog& dialog)
    {
        QStringList titles;
        auto* list = Control<QListWidget>(&dialog, kTemplateTitleListId);
        for (int i = 0; i < list->count(); ++i)
            titles << list->item(i)->text();
        return titles;
    }
    static void SelectRow(QDialog& dialog, int row)
    {
        Control<QListWidget>(&dialog, kTemplateTitleListId)->setCurrentRow(row);
    }

    QTemporaryDir root_;
    QString folder_;
    QString savedFolder_;
    std::array<AccountTableSlot, kMaxAccounts> savedSlots_;
};

TEST_F(TemplateDialogTest, OpeningShowsTheChosenTitleOrNoneSorted)
{
    // Stored text has CR LF line ends, while the edit gives back plain LF, hence the "-- \nTaro"
    // expected further down. "business" gets no file, and the dialog has to open all the same.
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"仕事用"_s, u"-- \r\n山田"_s));
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"Private"_s, u"-- \r\nTaro"_s));
    {
        CSignDialog dialog;
        dialog.m_titles = {u"仕事用"_s, u"Private"_s, u"business"_s};
        dialog.OnInitDialog();
        // The order goes by character code, not by alphabet: "P" (U+0050) comes before "b"
        // (U+0062), and "仕" (U+4ED5) after both. A sort that ignored case would put "business"
        // first.
        EXPECT_EQ(ListOrder(dialog), (QStringList{u"Private"_s, u"business"_s, u"仕事用"_s}));
        // No title chosen: no entry shows.
        EXPECT_TRUE(ShownTitle(dialog).isEmpty());
        EXPECT_TRUE(ShownContent(dialog).isEmpty());
    }
    {
        CSignDialog dialog;
        dialog.m_titles = {u"仕事用"_s, u"Private"_s};
        dialog.m_selectedTitle = u"private"_s;  // the list's own search ignores case
        dialog.OnInitDialog();
        EXPECT_EQ(ShownTitle(dialog), u"Private"_s);
        EXPECT_EQ(ShownContent(dialog), u"-- \nTaro"_s);
    }
    {
        CSignDialog dialog;
        dialog.m_titles = {u"仕事用"_s, u"Private"_s};
        // A chosen title that no longer exists is treated differently from no choice at all: the
        // dialog falls back to the first entry instead of showing empty edits.
        dialog.m_selectedTitle = u"gone"_s;
        dialog.OnInitDialog();
        EXPECT_EQ(ShownTitle(dialog), u"Private"_s) << "the first entry of the list";
    }
}

TEST_F(TemplateDialogTest, TitlesAreTrimmedCheckedAndUniqueIgnoringCase)
{
    // Refusals are observed through beeps: a refused OnAdd sounds once and leaves the titles
    // alone, an accepted one is silent.
    const BeepCounter counter;
    CSignDialog dialog;
    dialog.OnInitDialog();
    Type(dialog, u"  Greeting  "_s, u"Best regards"_s);
    dialog.OnAdd();
    EXPECT_EQ(dialog.m_titles, QStringList{u"Greeting"_s});
    EXPECT_EQ(beeps, 0);

    struct Refused {
        const char* name;
        QString title;
    };
    // "Greeting" is already registered, which makes the first row a clash by case alone. The
    // blanks of the "empty" row are trimmed away before the check, so they do not count as a
    // title.
    const Refused refused[] = {
        {"same title other case", u"greeting"_s},
        {"colon", u"a:b"_s},
        {"question mark", u"why?"_s},
        {"slash", u"../x"_s},
        {"empty", u"   "_s},
        {"too long", QString(101, u'x')},
    };
    for (const Refused& r : refused) {
        // The count restarts for each row, so every refusal has to bring its own single beep.
        beeps = 0;
        Type(dialog, r.title, u"text"_s);
        dialog.OnAdd();
        EXPECT_EQ(beeps, 1) << r.name;
        EXPECT_EQ(dialog.m_titles.size(), 1) << r.name;
    }
    // Replacing the entry itself by another case of its title is no clash.
    SelectRow(dialog, 0);
    Type(dialog, u"greeting"_s, u"Regards"_s);
    beeps = 0;
    dialog.OnReplace();
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(dialog.m_titles, QStringList{u"greeting"_s});
    EXPECT_EQ(dialog.Contents(), QStringList{u"Regards"_s});
}

TEST_F(TemplateDialogTest, CapacityAndContentLength)
{
    const BeepCounter counter;
    CSignDialog dialog;
    // The titles are put straight into m_titles before OnInitDialog, which fills the dialog to its
    // capacity without going through OnAdd and without any signature files.
    for (int i = 0; i < kMaxSignatureTitles; ++i)
        dialog.m_titles << u"署名%1"_s.arg(i);
    dialog.OnInitDialog();
    Type(dialog, u"31番目"_s, u"text"_s);
    dialog.OnAdd();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(dialog.m_titles.size(), kMaxSignatureTitles);
    EXPECT_EQ(ShownTitle(dialog), u"31番目"_s) << "the edits keep what was typed";

    // A second, empty dialog is needed here: in the full one a refusal could come from the
    // capacity and would say nothing about the length.
    CSignDialog other;
    other.OnInitDialog();
    beeps = 0;
    Type(other, u"long"_s, QString(kSignatureContentLimit + 1, u'a'));
    other.OnAdd();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(other.m_titles.isEmpty());
    // The limit itself is still allowed; one character more was refused just above. The same
    // dialog and title are used, so a refusal must leave nothing behind that blocks the next try.
    Type(other, u"long"_s, QString(kSignatureContentLimit, u'a'));
    other.OnAdd();
    EXPECT_EQ(other.m_titles, QStringList{u"long"_s});
    Type(other, u"empty"_s, QString());
    other.OnAdd();
    // The count was not reset in between: one beep for the overlong text, none for the accepted
    // one, one for the empty content.
    EXPECT_EQ(beeps, 2);
}

TEST_F(TemplateDialogTest, DeleteShowsTheNextEntryOrNone)
{
    CSignDialog dialog;
    dialog.m_titles = {u"c"_s, u"a"_s, u"b"_s};
    dialog.OnInitDialog();
    SelectRow(dialog, 2);  // "c", last in list order
    dialog.OnDelete();
    EXPECT_EQ(ListOrder(dialog), (QStringList{u"a"_s, u"b"_s}));
    // After "c" in the last row is gone there is no next row, so the new last one, "b", is shown.
    EXPECT_EQ(ShownTitle(dialog), u"b"_s);
    SelectRow(dialog, 0);
    dialog.OnDelete();
    // Deleting "a" from row 0 moves "b" up into its place. The following OnDelete runs without a
    // new selection, so it must act on the entry now shown.
    EXPECT_EQ(ShownTitle(dialog), u"b"_s);
    dialog.OnDelete();
    EXPECT_TRUE(ListOrder(dialog).isEmpty());
    EXPECT_TRUE(ShownTitle(dialog).isEmpty());
    EXPECT_TRUE(ShownContent(dialog).isEmpty());
    EXPECT_TRUE(dialog.m_titles.isEmpty());
}

TEST_F(TemplateDialogTest, FilesAreWrittenOnlyAtOkAndRenamedOnesLoseTheirFile)
{
    ASSERT_TRUE(CTemplateManeger::WriteSignatureContent(u"A"_s, u"text of A"_s));
    {
        CSignDialog dialog;
        dialog.m_titles = {u"A"_s};
        dialog.m_selectedTitle = u"A"_s;
        dialog.OnInitDialog();
        Type(dialog, u"B"_s, u"text of B\nsecond line"_s);
        dialog.OnReplace();
        // Cancel: the store is as it was.
        dialog.reject();
        // OnReplace changed the dialog's own lists and nothing on disk; had it written at once,
        // "A" would be gone or "B.sig" present after the cancel.
        EXPECT_EQ(CTemplateManeger::ReadSignatureContent(u"A"_s, 0), u"text of A"_s);
        EXPECT_FALSE(QFile::exists(folder_ + u"B.sig"_s));
    }
    // The second round starts from the same titles and the same file as the first, which works
    // because cancelling left the folder untouched.
    CSignDialog dialog;
    dialog.m_titles = {u"A"_s};
    dialog.m_selectedTitle = u"A"_s;
    dialog.OnInitDialog();
    Type(dialog, u"B"_s, u"text of B\nsecond line"_s);
    dialog.OnReplace();
    ASSERT_TRUE(dialog.OnOk());
    EXPECT_EQ(dialog.m_titles, QStringList{u"B"_s});
    EXPECT_EQ(dialog.m_selectedTitle, u"B"_s);
    // Replacing "A" by "B" is a rename, so OK has to remove the old file as well as write the new
    // one. The LF typed in the edit is stored as CR LF.
    EXPECT_FALSE(QFile::exists(folder_ + u"A.sig"_s));
    EXPECT_EQ(CTemplateManeger::ReadSignatureContent(u"B"_s, 0), u"text of B\r\nsecond line"_s);
}

// Only whole "Name: value" lines of the user's own fields are registered: a line that would add a
// recipient or a sender, or hide one behind a line end, refuses the whole content.
TEST_F(TemplateDialogTest, ExtraHeaderContentIsWholeLinesOfOwnFields)
{
    const BeepCounter counter;
    struct Case {
        const char* name;
        QString typed;
        QString stored;  // empty: refused
    };
    // A lone carriage return is refused because splitting at LF alone would take "X-A: a\rBcc:
    // ..." for one harmless value. "To " with a blank would slip past a plain comparison with
    // "To". A folded line has no field name of its own to check. A typed final line end must not
    // become a second one, since an empty line ends a mail header.
    const Case cases[] = {
        {"two own lines", u"X-Project: 新製品\nX-Team: dev"_s, u"X-Project: 新製品\r\nX-Team: dev\r\n"_s},
        {"final line end", u"X-A: 1\n"_s, u"X-A: 1\r\n"_s},
        {"subject", u"X-A: 1\nSubject: hello"_s, QString()},
        {"blind copy", u"X-A: 1\nBcc: spy@example.net"_s, QString()},
        {"sender", u"From: evil@example.net"_s, QString()},
        {"continuation", u"X-A: 1\n folded"_s, QString()},
        {"lone carriage return", u"X-A: a\rBcc: spy@example.net"_s, QString()},
        {"blank before the colon", u"To : spy@example.net"_s, QString()},
        {"no colon", u"just words"_s, QString()},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps the title from clashing with the one registered before.
        // The file of an earlier accepted case is still on disk, so OnOk also has to overwrite it.
        CExheaderDialog dialog;
        dialog.OnInitDialog();
        beeps = 0;
        Type(dialog, u"案件"_s, c.typed);
        dialog.OnAdd();
        if (c.stored.isEmpty()) {
            EXPECT_EQ(beeps, 1) << c.name;
            EXPECT_TRUE(dialog.m_titles.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(beeps, 0) << c.name;
        ASSERT_EQ(dialog.Contents().size(), 1) << c.name;
        // The line ends are already normalised at Add, not first at OK, and the last line gets one
        // too. Signature contents differ: they are kept without an added end.
        EXPECT_EQ(dialog.Contents()[0], c.stored) << c.name;
        ASSERT_TRUE(dialog.OnOk());
        EXPECT_EQ(CTemplateManeger::ReadExtraHeaderContent(u"案件"_s), c.stored) << c.name;
    }
}

TEST_F(TemplateDialogTest, ExtraHeaderDialogExchangesAccountAndFrom)
{
    {
        CExheaderDialog dialog;
        // The From belongs to the work account while the personal one is selected. Opening must
        // keep the From it was given and not replace it by that of the account.
        dialog.m_from = u"山田 太郎 <taro@example.jp>"_s;
        dialog.m_accountIndex = kPersonal;
        // The dialog has to be shown and active before OnInitDialog sets the focus, as
        // QApplication::focusWidget() reports a widget only in the active window.
        ShowActive(&dialog);
        dialog.OnInitDialog();
        auto* account = Control<QComboBox>(&dialog, CExheaderDialog::AccountComboId);
        auto* from = Control<QComboBox>(&dialog, CExheaderDialog::FromComboId);
        ASSERT_EQ(account->count(), 2);
        EXPECT_EQ(account->currentText(), u"個人"_s);
        EXPECT_EQ(from->currentText(), u"山田 太郎 <taro@example.jp>"_s);
        EXPECT_EQ(QApplication::focusWidget(), account);
        // Another account: its From.
        account->setCurrentIndex(account->findText(u"仕事"_s));
        // The handler is called directly, so the check does not depend on which signal of the
        // combo box leads to it.
        dialog.OnAccountChanged();
        EXPECT_EQ(from->currentText(), u"山田 太郎 <taro@example.jp>"_s);
        account->setCurrentIndex(account->findText(u"個人"_s));
        dialog.OnAccountChanged();
        // This second change is the telling one. The work account's From equals the text the
        // dialog opened with, so the check before it would also hold if nothing had been refilled.
        EXPECT_EQ(from->currentText(), u"山田 太郎 <t.yamada@example.net>"_s);
        // A From pasted with a line break and a blind copy behind it stays one line.
        from->setEditText(u"Taro <taro@example.jp>\r\nBcc: spy@example.net"_s);
        ASSERT_TRUE(dialog.OnOk());
        // The result is the slot number 2, not the position 1 that the account has in the combo
        // box.
        EXPECT_EQ(dialog.m_accountIndex, kPersonal);
        // A line break kept here would let the text behind it become a header line of its own. The
        // test fixes just that no CR or LF survives, not what happens to the remaining text.
        EXPECT_FALSE(dialog.m_from.contains(u'\r') || dialog.m_from.contains(u'\n')) << dialog.m_from.toStdString();
    }
    {
        // The account settings page: no choice of account, the title edit has the focus.
        CExheaderDialog dialog;
        // This must be set before OnInitDialog, which decides there whether the two combo boxes
        // are enabled. Disabled widgets cannot take the focus, so it goes to the title edit.
        dialog.m_accountChoice = 0;
        dialog.m_accountIndex = kWork;
        ShowActive(&dialog);
        dialog.OnInitDialog();
        EXPECT_FALSE(Control<QComboBox>(&dialog, CExheaderDialog::AccountComboId)->isEnabled());
        EXPECT_FALSE(Control<QComboBox>(&dialog, CExheaderDialog::FromComboId)->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(&dialog, kTemplateTitleEditId));
    }
}

TEST_F(TemplateDialogTest, KeyboardReachesEveryControlInOrderAndRegisters)
{
    {
        CSignDialog dialog;
        ShowActive(&dialog);
        dialog.OnInitDialog();
        // There are nine controls and ten steps; the tenth is the title edit again, which shows
        // that the Tab order closes into a ring and misses nothing in between.
        EXPECT_EQ(TabOrder(&dialog, 10),
                  (QList<int>{kTemplateTitleEditId, kTemplateTitleListId, kTemplateContentEditId, kTemplateAddButtonId,
                              CSignDialog::ReplaceButtonId, kTemplateDeleteButtonId, platform::IDOK, platform::IDCANCEL,
                              kTemplateHelpButtonId, kTemplateTitleEditId}));
        // Title, Tab Tab to the content, a two-line text, Alt+A.
        Control<QLineEdit>(&dialog, kTemplateTitleEditId)->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), u"Work"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), u"--"_s);
        // Return has to break the line inside the content edit and not press a default button. The
        // resulting "--\nTaro" is registered as "--\r\nTaro".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), u"Taro"_s);
        // A mnemonic clicks its button the way a mouse would, once the press has been seen.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.m_titles.isEmpty(); }));
        EXPECT_EQ(dialog.m_titles, QStringList{u"Work"_s});
        EXPECT_EQ(dialog.Contents(), QStringList{u"--\r\nTaro"_s});
    }
    {
        // Passing through a list of entries by Tab chooses none of them: the typed title stays.
        CSignDialog dialog;
        dialog.m_titles = {u"Private"_s};
        ShowActive(&dialog);
        dialog.OnInitDialog();
        // The keys go to whatever has the focus, so this also relies on the dialog opening with
        // the title edit focused.
        QTest::keyClicks(QApplication::focusWidget(), u"Work"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(ShownTitle(dialog), u"Work"_s);
        QTest::keyClicks(QApplication::focusWidget(), u"Taro"_s);
        // click() runs the button's handler before it returns, so unlike after Alt+A no waiting is
        // needed.
        Control<QPushButton>(&dialog, kTemplateAddButtonId)->click();
        EXPECT_EQ(dialog.m_titles, (QStringList{u"Private"_s, u"Work"_s}));
        // The arrow keys in the list show the entry they reach.
        Control<QListWidget>(&dialog, kTemplateTitleListId)->setFocus();
        // The rows are "Private" and "Work" in that order, so Up has to end on row 0 and bring its
        // title into the edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(ShownTitle(dialog), u"Private"_s);
    }
    CExheaderDialog dialog;
    ShowActive(&dialog);
    dialog.OnInitDialog();
    // With m_accountChoice left at its default both combo boxes are enabled and come ahead of the
    // title edit. Five steps cover them and the first three controls that the two dialogs share.
    EXPECT_EQ(TabOrder(&dialog, 5), (QList<int>{CExheaderDialog::AccountComboId, CExheaderDialog::FromComboId,
                                                kTemplateTitleEditId, kTemplateTitleListId, kTemplateContentEditId}));
}

// The dialog runs through the program's modal hand-over under its class name.
TEST_F(TemplateDialogTest, RunsModallyByItsClassName)
{
    QStringList asked;
    // The hook answers in place of a real modal loop, which would wait for a user. It records the
    // name it is asked for and returns Rejected, which DoModal must pass on as IDCANCEL.
    const platform::ModalHook previous = platform::SetModalHook([&asked](const platform::ModalRequest& request) {
        asked << request.text;
        return int(QDialog::Rejected);
    });
    CSignDialog sign;
    EXPECT_EQ(sign.DoModal(), platform::IDCANCEL);
    CExheaderDialog extra;
    EXPECT_EQ(extra.DoModal(), platform::IDCANCEL);
    // The hook holds a reference to the local list "asked", so it has to be taken out before the
    // test returns. The checks above are EXPECTs, so a failure does not skip this line.
    platform::SetModalHook(previous);
    EXPECT_EQ(asked, (QStringList{u"CSignDialog"_s, u"CExheaderDialog"_s}));
}

}  // namespace
