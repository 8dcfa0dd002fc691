// Query: Ctrl+E opens the condition dialog; a condition of a subject word and a body word over
// all accounts lists exactly the received messages that Python's email package finds holding
// both; Enter opens a result in the mail window, and a search for a word marks it in the view;
// two results dragged onto another folder with Ctrl held are copied there.
#include "journey.h"

#include "app/query_command.h"
#include "editor/view/tesmo_ev_window.h"
#include "rules/search/query_dialog.h"
#include "rules/search/query_maneger.h"
#include "rules/search/query_result_dialog.h"
#include "views/message/tesmo_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>

namespace {

QByteArray Utf8Header(const QString& text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// A plain text message in transfer form; the body in UTF-8, base64 so that no byte is read raw.
QByteArray Mail(int n, const QString& subject, const QString& body)
{
    return "From: " + Utf8Header(u"山田 太郎"_s) + " <taro@example.jp>\r\nTo: demo@example.test\r\nSubject: "
           + Utf8Header(subject) + "\r\nDate: Mon, 07 Dec 2026 1" + QByteArray::number(n % 10)
           + ":00:00 +0900\r\nMessage-ID: <query" + QByteArray::number(n)
           + "@example.jp>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
             "Content-Transfer-Encoding: base64\r\n\r\n"
           + body.toUtf8().toBase64() + "\r\n";
}

// Prints the subject of each message file given whose decoded subject holds the first word and
// whose decoded body holds the second, one a line.
constexpr char kPythonQuery[] = R"(
import sys, email
from email import policy
word_subject, word_body = sys.argv[1], sys.argv[2]
for path in sys.argv[3:]:
    with open(path, 'rb') as f:
        message = email.message_from_binary_file(f, policy=policy.default)
    subject = str(message['subject'])
    body = message.get_body(preferencelist=('plain',)).get_content()
    if word_subject in subject and word_body in body:
        print(subject)
)";

class Query : public Journey {
protected:
    QList<QByteArray> mails = {
        Mail(1, u"定例会議のお知らせ"_s, u"会議の資料は共有フォルダにあります。"_s),
        Mail(2, u"会議室の予約"_s, u"三階の会議室を予約しました。"_s),
        Mail(3, u"資料送付"_s, u"会議の資料を送ります。"_s),
        Mail(4, u"Re: 会議の議事録"_s, u"議事録と資料を添付します。\r\nよろしくお願いします。"_s),
        Mail(5, u"Quarterly report"_s, u"The figures are attached."_s),
    };

    QStringList PythonFinds(const QString& subjectWord, const QString& bodyWord) const
    {
        QStringList arguments{u"-c"_s, QString::fromUtf8(kPythonQuery), subjectWord, bodyWord};
        for (int i = 0; i < mails.size(); ++i) {
            const QString path = home.path() + u"/mail%1.eml"_s.arg(i);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return {u"(not written)"_s};
            file.write(mails[i]);
            arguments << path;
        }
        QProcess python;
        python.start(u"python3"_s, arguments);
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {u"(python failed) "_s + QString::fromUtf8(python.readAllStandardError())};
        return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Answers the query dialog by keyboard: the text typed, then the place and the range chosen
    // with their mnemonics and the arrow keys, then Enter.
    void AnswerQueryDialog(const QString& text, int place, int range)
    {
        user.AnswerNextModal(u"OK"_s, [this, text, place, range](QWidget* dialog) {
            QApplication::setActiveWindow(dialog);
            auto* placeBox = dialog->findChild<QComboBox*>(QString::number(CQueryDialog::PlaceId));
            auto* rangeBox = dialog->findChild<QComboBox*>(QString::number(CQueryDialog::RangeId));
            auto* textBox = dialog->findChild<QComboBox*>(QString::number(CQueryDialog::TextId));
            ASSERT_TRUE(placeBox && rangeBox && textBox);
            QTest::keyClick(dialog, Qt::Key_P, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([placeBox] { return placeBox->hasFocus(); }));
            while (placeBox->currentIndex() < place)
                QTest::keyClick(placeBox, Qt::Key_Down);
            while (placeBox->currentIndex() > place)
                QTest::keyClick(placeBox, Qt::Key_Up);
            QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([rangeBox] { return rangeBox->hasFocus(); }));
            while (rangeBox->currentIndex() < range)
                QTest::keyClick(rangeBox, Qt::Key_Down);
            while (rangeBox->currentIndex() > range)
                QTest::keyClick(rangeBox, Qt::Key_Up);
            QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier);
            ASSERT_TRUE(QTest::qWaitFor([textBox] { return textBox->hasFocus(); }));
            textBox->lineEdit()->selectAll();
            ASSERT_TRUE(user.TypeText(text));
        });
    }

    CQueryResultDialog* WaitForResults(int count)
    {
        CQueryResultDialog* window = nullptr;
        const bool shown = user.WaitFor(
            [&] {
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    auto* candidate = qobject_cast<QDialog*>(top);
                    if (candidate && candidate->isVisible()
                        && candidate->objectName() == QString::number(CQueryResultDialog::TemplateId)) {
                        window = static_cast<CQueryResultDialog*>(candidate);
                        return window->List()->topLevelItemCount() == count;
                    }
                }
                return false;
            },
            u"the result window with %1 results"_s.arg(count), 20000);
        return shown ? window : nullptr;
    }

    static QStringList ResultSubjects(CQueryResultDialog* window)
    {
        QStringList subjects;
        for (int row = 0; row < window->List()->topLevelItemCount(); ++row)
            subjects << window->List()->topLevelItem(row)->text(0);
        subjects.sort();
        return subjects;
    }
};

}  // namespace

TEST_F(Query, ConditionOverAllAccountsFindsWhatPythonFindsAndResultsOpenAndCopy)
{
    StartMailServers();
    ASSERT_TRUE(servers.servers.dovecot.WriteMailbox(servers.account.user, mails));
    WriteMailAccount();
    StartProgram();
    Receive();
    OpenFolder(u"受信"_s);
    ExpectListed({u"定例会議のお知らせ"_s, u"Quarterly report"_s});

    QStringList expected = PythonFinds(u"会議"_s, u"資料"_s);
    expected.sort();
    ASSERT_EQ(expected, (QStringList{u"Re: 会議の議事録"_s, u"定例会議のお知らせ"_s}));

    // Ctrl+E, the condition written with the field buttons' form, all accounts.
    AnswerQueryDialog(u"{s=会議} and {b=資料}"_s, QueryPlaceCondition, QueryRangeAllAccounts);
    ASSERT_TRUE(user.PressKey(Qt::Key_E, Qt::ControlModifier));
    ASSERT_TRUE(user.ModalAnswered(u"the query dialog"_s));
    CQueryResultDialog* window = WaitForResults(int(expected.size()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ResultSubjects(window), expected);
    EXPECT_EQ(window->windowTitle(), u"クエリー結果 ( 2 件 )"_s);
    user.Screenshot(u"query_results"_s);

    // A plain search of the body: Enter on a result opens it and marks the word.
    AnswerQueryDialog(u"議事録"_s, QueryPlaceBody, QueryRangeAllAccounts);
    ASSERT_TRUE(user.RunCommand(kQueryCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the second query dialog"_s));
    window = WaitForResults(1);
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    window->List()->setFocus();
    QTest::keyClick(window->List(), Qt::Key_Return);
    ASSERT_TRUE(user.WaitFor([this] { return user.SelectedSubject() == u"Re: 会議の議事録"_s; },
                             u"the list to select the opened result"_s));
    ExpectShown(u"議事録と資料を添付します。"_s);
    CTesmoView* view = user.MailWindow()->View();
    ASSERT_NE(view, nullptr);
    CTesmoEV* editor = view->findChild<CTesmoEV*>();
    ASSERT_NE(editor, nullptr);
    // The word is marked: the next marked string is selected from the caret.
    EXPECT_EQ(editor->GoToNextMarkedString(true), 1);

    // Ctrl-dragging two results onto another folder copies both messages there.
    AnswerQueryDialog(u"{s=会議} and {b=資料}"_s, QueryPlaceCondition, QueryRangeAllAccounts);
    ASSERT_TRUE(user.RunCommand(kQueryCommand));
    ASSERT_TRUE(user.ModalAnswered(u"the third query dialog"_s));
    window = WaitForResults(2);
    ASSERT_NE(window, nullptr);
    window->List()->selectAll();
    std::unique_ptr<QMimeData> data(window->List()->SelectedResultsData());
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(user.DropOnFolder(u"送信"_s, *data, Qt::CopyAction, Qt::ControlModifier));
    OpenFolder(u"送信"_s);
    ExpectListed({u"定例会議のお知らせ"_s, u"Re: 会議の議事録"_s});
    OpenFolder(u"受信"_s);
    ExpectListed({u"定例会議のお知らせ"_s, u"Re: 会議の議事録"_s});

    CloseProgram();
}
