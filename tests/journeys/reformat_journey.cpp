// Reformatting in a composer: the user pastes a Japanese and an English paragraph broken short and
// fills each with 整形 from the 編集 menu; then turns 自動整形 on, types a 300-character Japanese
// paragraph whose lines stay within the reformat width while typing, and one Undo takes back the
// last key together with the reformat it caused. No servers are needed.
#include "journey.h"

#include "app/app_command_neighbours.h"
#include "editor/document/tesmo_doc.h"
#include "editor/view/tesmo_ev_window.h"
#include "foundation/char_classes.h"
#include "foundation/mailer_settings.h"

#include <QClipboard>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class ReformatJourney : public Journey {
protected:
    bool NeedsServers() const override { return false; }

    void SetUp() override
    {
        Journey::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString error;
        ASSERT_TRUE(peers::WriteDemoDataFolder(folder, programPath, peers::DemoAccount(), &error))
            << error.toStdString();
        WriteProfile(u"Mailer"_s, u"AutoWrappingColCount"_s, u"40"_s);
    }
};

// The widest line of the text in display columns.
int WidestLine(const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u"\r\n"_s)) {
        int columns = 0;
        for (const QChar c : line)
            columns += GetCharColumnWidth(c.unicode());
        widest = std::max(widest, columns);
    }
    return widest;
}

TEST_F(ReformatJourney, ParagraphsFilledByTheCommandAndWhileTyping)
{
    StartProgram();
    ASSERT_TRUE(user.RunCommand(kFileNewCommand));
    QMdiSubWindow* composition = WaitForComposition(u"the new message to open"_s);
    ASSERT_NE(composition, nullptr);
    auto* editor = composition->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    ASSERT_TRUE(user.WaitFor([&] { return editor->hasFocus(); }, u"the text to take the focus"_s, 5000));
    const auto text = [&] {
        QString all;
        editor->Document().GetWholeText(all);
        return all;
    };
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ControlModifier));
    const QString before = text();

    // A Japanese paragraph in three short lines becomes two lines filled to the width.
    QGuiApplication::clipboard()->setText(
        u"あいうえおかきくけこ\r\nさしすせそたちつてと\r\nなにぬねのはひふへほ\r\n"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_V, Qt::ControlModifier));
    // Short lines are paragraphs of their own: the three are selected and filled as one.
    for (int line = 0; line < 3; ++line)
        ASSERT_TRUE(user.PressKey(Qt::Key_Up, Qt::ShiftModifier));
    ASSERT_TRUE(user.RunCommand(ReformatCommand));
    ASSERT_TRUE(user.WaitFor(
        [&] { return text().endsWith(u"あいうえおかきくけこさしすせそたちつてと\r\nなにぬねのはひふへほ\r\n"_s); },
        u"the Japanese paragraph filled"_s, 5000))
        << text().toStdString();

    // An English paragraph after a blank line breaks between words; its lines end in the blank
    // that separates them from the next word.
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ControlModifier));
    QGuiApplication::clipboard()->setText(
        u"\r\nMail clients keep \r\nparagraphs filled \r\nwhile you edit them.\r\n"_s);
    ASSERT_TRUE(user.PressKey(Qt::Key_V, Qt::ControlModifier));
    for (int line = 0; line < 3; ++line)
        ASSERT_TRUE(user.PressKey(Qt::Key_Up, Qt::ShiftModifier));
    ASSERT_TRUE(user.RunCommand(ReformatCommand));
    ASSERT_TRUE(user.WaitFor(
        [&] { return text().endsWith(u"\r\n\r\nMail clients keep paragraphs filled \r\nwhile you edit them.\r\n"_s); },
        u"the English paragraph filled"_s, 5000))
        << text().toStdString();

    // 自動整形 on: typing keeps the paragraph within the width.
    ASSERT_EQ(DoAutoWrapping, 0);
    ASSERT_TRUE(user.RunCommand(ToggleAutoReformatCommand));
    ASSERT_EQ(DoAutoWrapping, 1);
    ASSERT_TRUE(user.PressKey(Qt::Key_End, Qt::ControlModifier));
    ASSERT_TRUE(user.PressKey(Qt::Key_Return));
    const QString beforeTyping = text();
    const QString sentence = u"吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"_s;
    QString typed;
    while (typed.size() < 300)
        typed += sentence;
    typed.truncate(300);
    ASSERT_TRUE(user.TypeText(typed.left(299)));
    QString beforeLast = text();
    ASSERT_TRUE(user.TypeText(typed.right(1)));
    QString afterLast = text();
    EXPECT_NE(afterLast, beforeLast);
    QString typedBack = afterLast.mid(before.size());
    typedBack.remove(u"\r\n"_s);
    EXPECT_TRUE(typedBack.endsWith(typed)) << typedBack.toStdString();
    EXPECT_LE(WidestLine(afterLast.mid(beforeTyping.size())), AutoWrappingColCount + 2) << afterLast.toStdString();
    EXPECT_GE(afterLast.count(u"\r\n"_s) - before.count(u"\r\n"_s), 300 * 2 / AutoWrappingColCount);

    // One Undo takes back the last key and its reformat.
    ASSERT_TRUE(user.PressKey(Qt::Key_Z, Qt::ControlModifier));
    ASSERT_TRUE(user.WaitFor([&] { return text() == beforeLast; }, u"the last key undone with its reformat"_s, 5000))
        << text().toStdString();

    ASSERT_TRUE(user.RunCommand(ToggleAutoReformatCommand));
    user.AnswerNextModal(u"いいえ"_s);
    CloseProgram();
    EXPECT_TRUE(user.ModalAnswered(u"the question whether to keep the draft"_s));
}

}  // namespace
