/*
 * Checks what the message box functions ask for and what they return, without opening a real box:
 * a modal hook is swapped in, which stores each request and answers it in code. RequestRecorder
 * keeps whole requests for checks of text, caption and flags, while ModalRecorder takes answers
 * queued in advance. The number report tests also install a detailed error handler that copies the
 * report into a variable. Hook and handler outlive a single test, so each user puts the hook back
 * or sets the handler to null at the end.
 */
#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString kOutOfMemoryText
    = u"メモリ不足です。他のアプリケーションを終了させて、\nメモリを増やしてから再度実行してください。"_s;

// Records the whole request (caption and style as well), answering with the default button.
class RequestRecorder {
public:
    RequestRecorder()
    {
        // The hook captures this, so the recorder must stay at one address and outlive the boxes
        // shown through it. The hook found here is kept for the destructor.
        previous_ = platform::SetModalHook([this](const platform::ModalRequest& request) {
            requests.push_back(request);
            // A dialog is really run when it brings a run function and is otherwise cancelled; a
            // plain box gets the default answer for its flags.
            return request.kind == platform::ModalRequest::Kind::Dialog ? (request.run ? request.run() : IDCANCEL)
                                                                        : platform::DefaultAnswer(request.flags);
        });
    }
    ~RequestRecorder() { platform::SetModalHook(previous_); }
    std::vector<platform::ModalRequest> requests;

private:
    platform::ModalHook previous_;
};

}  // namespace

TEST(MessageBoxByStringId, OutOfMemoryShowsTheFixedBoxWhateverTheEntry)
{
    RequestRecorder recorder;
    EXPECT_EQ(MessageBoxByStringId(59399, MB_YESNO), IDOK);
    EXPECT_EQ(MessageBoxByStringId(59399, MB_OKCANCEL, u"x"_s), IDOK);
    EXPECT_EQ(MessageBoxByStringId(59399, MB_OK, u"x"_s, u"y"_s), IDOK);
    EXPECT_EQ(MessageBoxById(59399, MB_YESNO), IDOK);
    // Even the caller's own default, IDNO, gives way to IDOK for this id.
    EXPECT_EQ(MessageBoxIdOrDefault(59399, MB_YESNO, IDNO), IDOK);
    ASSERT_EQ(recorder.requests.size(), 5u);
    for (const auto& request : recorder.requests) {
        EXPECT_EQ(request.text, kOutOfMemoryText);
        EXPECT_EQ(request.caption, u"Korvi"_s);
        // One flag value for all five calls, although they passed MB_YESNO, MB_OKCANCEL and MB_OK.
        EXPECT_EQ(request.flags, 0x1010u);
    }
}

TEST(MessageBoxByStringId, InsertsTheArgumentsIntoTheStringTableText)
{
    struct Case {
        const char* name;
        int id;
        // Selects the form of the call, because an empty arg1 alone cannot be told from an
        // argument that was not given.
        int argumentCount;
        QString arg1, arg2;
        QString expected;
    };
    const Case cases[] = {
        {"no argument leaves %1",
         212,
         0,
         {},
         {},
         u"%1 はメールボックスとして使うことは許可されていません。サーバー管理者に連絡してください。"_s},
        {"one argument",
         212,
         1,
         u"/home/u/メール"_s,
         {},
         u"/home/u/メール はメールボックスとして使うことは許可されていません。サーバー管理者に連絡してください。"_s},
        {"empty argument is still inserted",
         208,
         1,
         u""_s,
         {},
         u"ログオンユーザー名  に対応したKorvi情報がありません。サーバー管理者に連絡してください。"_s},
        {"an argument holding %1 is not searched again",
         59883,
         1,
         u"a%1b"_s,
         {},
         u"Supportフォルダ中に、バックアップファイル a%1b が存在します。バックアップファイルから再読込みします。成功すると修復できる可能性があります。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder per case, so requests[0] belongs to the case being traced.
        RequestRecorder recorder;
        if (c.argumentCount == 0)
            EXPECT_EQ(MessageBoxByStringId(c.id, MB_OK), IDOK);
        else
            EXPECT_EQ(MessageBoxByStringId(c.id, MB_OK, c.arg1), IDOK);
        ASSERT_EQ(recorder.requests.size(), 1u);
        EXPECT_EQ(recorder.requests[0].text, c.expected);
        EXPECT_EQ(recorder.requests[0].caption, u"Korvi"_s);
    }
}

TEST(FormatStringText, ReplacesEveryMarkerInOnePass)
{
    struct Case {
        const char* name;
        QString pattern;
        int argumentCount;
        QString expected;
    };
    const QString arg1 = u"受信"_s;
    // Holds a marker itself: with the pattern "%2:%1", replacing %2 first and then searching the
    // result again would also change the %1 that came from this argument.
    const QString arg2 = u"%1箱"_s;
    const Case cases[] = {
        {"%1 twice", u"%1 と %1"_s, 1, u"受信 と 受信"_s},
        {"%2 without arg2 stays", u"%1/%2"_s, 1, u"受信/%2"_s},
        {"both, arg2 holding a marker", u"%2:%1"_s, 2, u"%1箱:受信"_s},
        {"other markers and a final %", u"%3 %% 100%"_s, 2, u"%3 %% 100%"_s},
        {"marker at the end", u"件名 %1"_s, 1, u"件名 受信"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.argumentCount == 1 ? FormatStringText(c.pattern, arg1) : FormatStringText(c.pattern, arg1, arg2),
                  c.expected);
    }
    // The first argument puts "%2" into the text; X must not replace it, since inserted text is
    // not searched.
    EXPECT_EQ(
        FormatStringById(59883, u"%2"_s, u"X"_s),
        u"Supportフォルダ中に、バックアップファイル %2 が存在します。バックアップファイルから再読込みします。成功すると修復できる可能性があります。"_s);
    EXPECT_TRUE(FormatStringById(1, u"a"_s).isEmpty());  // no such id
}

TEST(MessageBoxByStringId, AnswerIsTheButtonPressed)
{
    ModalRecorder recorder;
    // Answers are used in the order queued: IDNO for the first box, IDCANCEL for the second.
    recorder.queueAnswer(IDNO);
    recorder.queueAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxByStringId(59547, MB_YESNO | MB_ICONQUESTION, u"a.txt"_s), IDNO);
    EXPECT_EQ(MessageBoxText(u"続けますか?"_s, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxTextOrDefault(u"ok"_s, MB_OK, IDCANCEL), IDOK);
    EXPECT_EQ(recorder.flags(), (QList<unsigned>{MB_YESNO | MB_ICONQUESTION, MB_OKCANCEL, MB_OK}));
}

TEST(MessageBoxById, FromAWorkerIsAnsweredOnTheInterfaceThread)
{
    ModalRecorder recorder;
    // 0 means not answered yet, which works because IDOK is not 0. Atomic because the worker
    // writes it while the timer reads it.
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = MessageBoxById(59421, MB_OK); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (answer != 0)
            loop.quit();
    });
    poll.start(5);
    // Keeps this thread handling events while the worker waits for its answer; joining first would
    // block the thread that has to give it.
    loop.exec();
    worker.join();
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(recorder.texts(), QStringList{u"データファイルの内容が不正です。データは読み飛ばされます。"_s});
}

namespace {
QString shownReport;
void recordReport(const QString& text)
{
    shownReport = text;
}
}  // namespace

TEST(ShowErrorNumberReport, ShowsNothingWhileMoreErrorInfoIsOff)
{
    RequestRecorder recorder;
    shownReport.clear();
    // The handler is installed although nothing should arrive, so that an empty report cannot be
    // put down to a missing handler.
    SetMoreErrorDialog(recordReport);
    ShowErrorNumberReport(10061, u"connect failed"_s);
    SetMoreErrorDialog(nullptr);
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_TRUE(shownReport.isEmpty());
}

TEST(ShowErrorNumberReport, ShowsTheNumberAndDetailInTheDetailedErrorDialog)
{
    const ScopedSetting moreErrorInfo(MoreErrorInfo, 1);
    RequestRecorder recorder;
    SetMoreErrorDialog(recordReport);

    ShowErrorNumberReport(10061, u"接続できません"_s);
    EXPECT_EQ(shownReport, u"エラー番号 : 10061\r\n\r\n接続できません"_s);
    ASSERT_EQ(recorder.requests.size(), 1u);
    EXPECT_EQ(recorder.requests[0].kind, platform::ModalRequest::Kind::Dialog);
    // The request carries only the dialog's name, so the report itself is checked through
    // shownReport.
    EXPECT_EQ(recorder.requests[0].text, u"CMoreErrorDialog"_s);
    EXPECT_EQ(recorder.requests[0].caption, u"詳細エラー(保守用)"_s);

    // A long detail is cut so that the whole text is 10,240 characters.
    const QString prefix = u"エラー番号 : -1\r\n\r\n"_s;
    // The prefix has 14 characters, so 10,226 of the 20,000 are kept.
    ShowErrorNumberReport(-1, QString(20000, u'x'));
    EXPECT_EQ(shownReport.size(), 10240);
    EXPECT_EQ(shownReport, prefix + QString(10240 - prefix.size(), u'x'));

    SetMoreErrorDialog(nullptr);
}
