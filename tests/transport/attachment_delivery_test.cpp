// The delivery step before sending: when it applies, its limits and question, its errors (on the
// status line during automatic runs) and the download block it appends.

#include "transport/attachment_delivery.h"

#include "foundation/mailer_settings.h"
#include "foundation/message_box.h"
#include "mail/parsed_message_record.h"
#include "support/modal_recorder.h"
#include "support/scoped_setting.h"
#include "transport/com_info.h"
#include "transport/smtp_client.h"
#include "transport/transfer_progress.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A qint64, so size products such as 60 * KiB * KiB are computed in 64 bits and go into the qint64
// size lists without narrowing.
constexpr qint64 KiB = 1024;
constexpr qint64 kMissing = -1;  // an attachment whose file does not exist

const QString kSubject = u"見積書の送付について (Quotation)"_s;
// Spells out the text of kSubject again, so the two must be changed together; expected errors are
// built as this prefix plus the specific message.
const QString kPrefix = u"件名 : 見積書の送付について (Quotation) のメールで次のエラーが発生しました。\r\n\r\n"_s;

// Guards statusLines; the sink, the fixture's reset, Status() and the per-row reset all hold it
// while touching the list.
std::mutex statusMutex;
QStringList statusLines;

// A free function has no access to the fixture, so the lines go to a file-level list that outlives
// each test and has to be cleared before reuse. The two numbers passed with the text are ignored.
void CollectStatusLine(const QString& text, int, int)
{
    std::lock_guard lock(statusMutex);
    statusLines.append(text);
}

// Stands in for the upload service: it keeps a copy of each request, so a test can inspect it
// after the call, and hands back whatever result the test has set.
class FakeUploader : public DeliveryUploader {
public:
    DeliveryUploadResult Upload(const DeliveryUploadRequest& request) override
    {
        requests.push_back(request);
        return result;
    }

    // The default is a success whose answer has two lines, the page address and one file. Two is
    // the least that passes, since an answer of one line is rejected as malformed.
    DeliveryUploadResult result{true, {}, u"https://varno.example.jp/d/7Kq2xZ\r\nreport.pdf 1048576\r\n"_s};
    std::vector<DeliveryUploadRequest> requests;
};

class AttachmentDeliveryTest : public ::testing::Test {
protected:
    // Starts each test from a state that delivers without asking: switch on, threshold 100 KiB,
    // question off, one recipient. The previous sink and uploader are kept so the destructor can
    // put them back.
    AttachmentDeliveryTest()
    {
        previousSink_ = SetStatusMessageSink(CollectStatusLine);
        previousUploader_ = SetDeliveryUploader(&uploader_);
        {
            std::lock_guard lock(statusMutex);
            statusLines.clear();
        }
        job_.options.useDelivery = 1;
        // In KiB, compared with the size of single files: 102400 bytes reaches the threshold,
        // 102399 does not.
        job_.options.deliveryMinKb = 100;
        job_.options.deliveryAsk = 0;
        job_.options.deliveryName = u"山田 太郎"_s;
        job_.options.deliveryAddress = u"taro@example.co.jp"_s;
        job_.options.deliveryPassword = u"varno-パス"_s;
        record_ = std::make_unique<ParsedMessageRecord>();
        record_->subject = kSubject;
        record_->body = u"お世話になっております。\r\n見積書を添付いたします。\r\n"_s;
        record_->toCount = 1;
        record_->to[0] = u"佐藤 花子 <hanako@example.jp>"_s;
    }
    // The installed uploader points at the member uploader_, so the previous one is put back here,
    // before the members are destroyed.
    ~AttachmentDeliveryTest() override
    {
        SetDeliveryUploader(previousUploader_);
        SetStatusMessageSink(previousSink_);
    }

    // Attachments of these sizes (sparse files; kMissing names no file).
    void Attach(const std::vector<qint64>& sizes)
    {
        record_->attachmentCount = int(sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            const QString path = dir_.filePath(u"添付%1.bin"_s.arg(i + 1));
            // Names depend only on the position, so a later call in the same test reuses the files
            // of an earlier one. That is why a missing file has to be removed explicitly and an
            // existing one is truncated before it gets its new size.
            record_->attachmentPaths[i] = path;
            if (sizes[i] == kMissing) {
                QFile::remove(path);
                continue;
            }
            QFile file(path);
            // ASSERT_TRUE requires a function returning void, and a failure leaves Attach, not the
            // test that called it.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(file.resize(sizes[i]));
        }
    }

    // Fills just the entries below each count; entries beyond it keep what they held, so the
    // counts decide who is a recipient.
    void SetRecipients(int to, int cc, int bcc)
    {
        record_->toCount = to;
        record_->ccCount = cc;
        record_->bccCount = bcc;
        for (int i = 0; i < to; ++i)
            record_->to[i] = u"to%1@example.jp"_s.arg(i + 1);
        for (int i = 0; i < cc; ++i)
            record_->cc[i] = u"cc%1@example.jp"_s.arg(i + 1);
        for (int i = 0; i < bcc; ++i)
            record_->bcc[i] = u"bcc%1@example.jp"_s.arg(i + 1);
    }

    // Returns a copy taken under the lock, so the caller can compare it without holding the mutex.
    static QStringList Status()
    {
        std::lock_guard lock(statusMutex);
        return statusLines;
    }

    // With this set to 1 and the three run flags below at 0, errors still appear as boxes, because
    // suppression needs an automatic run as well. The earlier values return when the fixture is
    // destroyed.
    const ScopedSetting<int> noBox_{DoNotOpenErrorBoxForTR, 1};
    const ScopedSetting<std::atomic<int>> timer_{TimerActionFlag, 0}, forward_{AutoForwardRunningFlag, 0},
        reserved_{ReservedSendRunningFlag, 0};
    QTemporaryDir dir_;
    CComInfo job_;
    // Held by pointer so that a test can swap in a fresh record between table rows.
    std::unique_ptr<ParsedMessageRecord> record_;
    FakeUploader uploader_;
    StatusMessageSink previousSink_ = nullptr;
    DeliveryUploader* previousUploader_ = nullptr;
};

// The whole decision: whether the message is delivered, sent as it is or the run stops, and with
// which error. The threshold is 100 KiB; one recipient unless the row says otherwise.
TEST_F(AttachmentDeliveryTest, DecidesFromSizesLimitsAndAnswer)
{
    struct Row {
        const char* name;
        std::vector<qint64> sizes;
        int to = 1, cc = 0, bcc = 0;
        bool ask = false;
        int answer = IDYES;
        // 1 lets sending go on, 0 stops the run. Both a delivered message and one sent with its
        // attachments give 1, so uploaded tells them apart.
        int result;
        bool uploaded;
        QString error;  // after the prefix; empty: none
    };
    const QString tooMany = u"コルヴィファイル便 : 添付ファイルの数が多過ぎます"_s;
    const QString tooLarge = u"コルヴィファイル便 : 添付ファイルの（合計）サイズが大き過ぎます"_s;
    const QString tooManyRecipients = u"コルヴィファイル便 : 受信者の数が多過ぎます"_s;
    // Positions count from 1: sizes {200 KiB, 0} give the message for file 2. A file that is
    // missing gives the same text as an empty one.
    auto empty = [](int position) {
        return u"コルヴィファイル便 : %1番目のファイルのサイズが 0 です。または、開けません"_s.arg(position);
    };
    const std::vector<qint64> eleven(11, 100 * KiB);
    // Ten files of 2 KiB and an eleventh of 500 KiB: the message is sent normally, so the
    // threshold is looked for among the first ten files and the limit on the number of files does
    // not come into play.
    std::vector<qint64> largeEleventh(10, 2 * KiB);
    largeEleventh.push_back(500 * KiB);
    // The rows fix the order of the checks. Without a file at the threshold nothing else matters,
    // not even eleven files or four recipients. Next comes an empty or missing file, then the
    // question, then the limits, where too many files or too large a total is reported before too
    // many recipients. The total may be exactly 100 MiB (60 + 40) but not one byte more, and To,
    // Cc and Bcc are added up: 1 + 1 + 1 passes, 1 + 0 + 3 fails.
    const Row rows[] = {
        {"every file under the threshold sends normally whatever the limits",
         std::vector<qint64>(11, 100 * KiB - 1),
         2,
         1,
         1,
         false,
         IDYES,
         1,
         false,
         {}},
        {"at the threshold delivers", {100 * KiB}, 1, 0, 0, false, IDYES, 1, true, {}},
        {"a large eleventh file is not examined", largeEleventh, 1, 0, 0, false, IDYES, 1, false, {}},
        {"empty file after a large one", {200 * KiB, 0}, 1, 0, 0, false, IDYES, 0, false, empty(2)},
        {"missing file after a large one", {200 * KiB, kMissing}, 1, 0, 0, false, IDYES, 0, false, empty(2)},
        {"empty file before a large one", {0, 200 * KiB}, 1, 0, 0, false, IDYES, 0, false, empty(1)},
        {"missing file before a large one", {5 * KiB, kMissing, 200 * KiB}, 1, 0, 0, false, IDYES, 0, false, empty(2)},
        {"empty file without a large one sends normally", {5 * KiB, 0}, 1, 0, 0, false, IDYES, 1, false, {}},
        {"ten files deliver", std::vector<qint64>(10, 100 * KiB), 1, 0, 0, false, IDYES, 1, true, {}},
        {"eleven files", eleven, 1, 0, 0, false, IDYES, 0, false, tooMany},
        {"eleven files before too many recipients", eleven, 4, 0, 0, false, IDYES, 0, false, tooMany},
        {"exactly 100 MiB delivers", {60 * KiB * KiB, 40 * KiB * KiB}, 1, 0, 0, false, IDYES, 1, true, {}},
        {"one byte over 100 MiB", {60 * KiB * KiB, 40 * KiB * KiB + 1}, 1, 0, 0, false, IDYES, 0, false, tooLarge},
        {"too large before too many recipients", {101 * KiB * KiB}, 4, 0, 0, false, IDYES, 0, false, tooLarge},
        {"three recipients deliver", {200 * KiB}, 1, 1, 1, false, IDYES, 1, true, {}},
        {"fourth recipient in To", {200 * KiB}, 4, 0, 0, false, IDYES, 0, false, tooManyRecipients},
        {"fourth recipient in Cc", {200 * KiB}, 2, 2, 0, false, IDYES, 0, false, tooManyRecipients},
        {"fourth recipient in Bcc", {200 * KiB}, 1, 0, 3, false, IDYES, 0, false, tooManyRecipients},
        {"Yes delivers", {200 * KiB}, 1, 0, 0, true, IDYES, 1, true, {}},
        {"No sends the attachments", {200 * KiB}, 1, 0, 0, true, IDNO, 1, false, {}},
        {"Cancel stops the run", {200 * KiB}, 1, 0, 0, true, IDCANCEL, 0, false, {}},
        {"Yes, then the limits", {200 * KiB}, 4, 0, 0, true, IDYES, 0, false, tooManyRecipients},
        {"an empty file stops before the question", {0, 200 * KiB}, 1, 0, 0, true, IDYES, 0, false, empty(1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A delivered row sets the attachment count to 0 and extends the body, so every row needs
        // a new record.
        record_ = std::make_unique<ParsedMessageRecord>();
        record_->subject = kSubject;
        Attach(row.sizes);
        SetRecipients(row.to, row.cc, row.bcc);
        job_.options.deliveryAsk = row.ask ? 1 : 0;
        uploader_.requests.clear();
        ModalRecorder boxes;
        // Queued even for rows that do not ask; the recorder lives for one row, so an unused
        // answer cannot reach the next.
        boxes.queueAnswer(row.answer);

        // Starts at -1, a value the step does not produce, so the check for 0 also proves that the
        // output was written.
        int delivered = -1;
        EXPECT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), row.result);

        EXPECT_EQ(delivered, row.uploaded ? 1 : 0);
        EXPECT_EQ(uploader_.requests.size(), row.uploaded ? 1u : 0u);
        EXPECT_EQ(record_->attachmentCount, row.uploaded ? 0 : int(row.sizes.size()));
        QStringList expectedBoxes;
        // Recognises the empty-file error by a phrase the other three messages lack; it is the one
        // error raised before the question.
        const bool emptyFileError = row.error.contains(u"番目のファイル"_s);
        // Counts on every asking row having a file at the threshold. The question comes first in
        // the list and an error after it; Cancel leaves the question alone, with no error box.
        if (row.ask && !emptyFileError)
            expectedBoxes.append(u"件名 : "_s + kSubject + u"\r\n\r\n添付ファイルをコルヴィファイル便で配送しますが、よろしいですか？\r\n"
                                                             u"「いいえ」を選択すると、通常のメール添付で送信されます。"_s);
        if (!row.error.isEmpty())
            expectedBoxes.append(kPrefix + row.error);
        EXPECT_EQ(boxes.texts(), expectedBoxes);
    }
}

// The empty file and the five recipients would each raise an error if delivery were on, so a
// normal send without boxes shows that the switch is tested first. The second half turns it on
// again and clears the count, leaving the paths in the record.
TEST_F(AttachmentDeliveryTest, SwitchOffOrNoAttachmentSendsNormally)
{
    Attach({0, 200 * KiB});
    SetRecipients(5, 0, 0);
    ModalRecorder boxes;
    int delivered = -1;
    job_.options.useDelivery = 0;
    EXPECT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), 1);
    EXPECT_EQ(delivered, 0);

    job_.options.useDelivery = 1;
    record_->attachmentCount = 0;
    delivered = -1;
    EXPECT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), 1);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(uploader_.requests.empty());
}

TEST_F(AttachmentDeliveryTest, DeliveredMessageCarriesDownloadBlockInsteadOfAttachments)
{
    Attach({2 * KiB * KiB, 300 * KiB});
    record_->toCount = 1;
    record_->to[0] = u"佐藤 花子 <hanako@example.jp>"_s;
    record_->ccCount = 1;
    record_->cc[0] = u"\"Sales\" <sales@example.com>"_s;
    record_->bccCount = 1;
    record_->bcc[0] = u"boss@example.co.jp"_s;
    // The first line becomes the download page and each later line a file entry with " bytes"
    // added. These names differ from the files on disk (添付1.bin, 添付2.bin), which shows that the
    // block is built from the answer.
    uploader_.result.answerText = u"https://varno.example.jp/d/7Kq2xZ\r\n見積書.pdf 2097152\r\nphoto.jpg 307200\r\n"_s;
    // Copied before the call, which appends to the record's own body.
    const QString body = record_->body;

    int delivered = 0;
    ASSERT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), 1);

    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(record_->attachmentCount, 0);
    EXPECT_EQ(record_->body, body
                                 + u"\r\n"
                                   u"----- コルヴィファイル便サービス(varno) -----\r\n"
                                   u"このメールの添付ファイルは、次のページからダウンロードできます。\r\n\r\n"
                                   u"https://varno.example.jp/d/7Kq2xZ\r\n\r\n"
                                   u"添付ファイル\r\n"
                                   u"見積書.pdf 2097152 bytes\r\n"
                                   u"photo.jpg 307200 bytes\r\n"
                                   u"\r\n"
                                   u"# 所定の期限を経過するとファイルは自動削除されます。\r\n"
                                   u"-----------------------------------------\r\n"_s);
    // Must be an ASSERT, because front() on an empty vector is undefined.
    ASSERT_EQ(uploader_.requests.size(), 1u);
    const DeliveryUploadRequest& request = uploader_.requests.front();
    // Bare addresses, taken out of the "name <address>" forms, in the order To, Cc, Bcc.
    EXPECT_EQ(request.recipients,
              (QStringList{u"hanako@example.jp"_s, u"sales@example.com"_s, u"boss@example.co.jp"_s}));
    // Delivery resets the count but leaves the path entries, so they can still be compared here.
    EXPECT_EQ(request.files, (QStringList{record_->attachmentPaths[0], record_->attachmentPaths[1]}));
    EXPECT_EQ(request.senderName, u"山田 太郎"_s);
    EXPECT_EQ(request.senderAddress, u"taro@example.co.jp"_s);
    EXPECT_EQ(request.password, u"varno-パス"_s);
}

TEST_F(AttachmentDeliveryTest, UploadFailuresStopTheRun)
{
    struct Row {
        const char* name;
        DeliveryUploadResult result;
        QString error;
    };
    // The last two rows report success from the uploader and fail afterwards, when the answer has
    // fewer than two lines. An upload error without text shows the prefix alone.
    const Row rows[] = {
        {"upload error",
         {false, u"コルヴィファイル便 : 認証に失敗しました"_s, {}},
         u"コルヴィファイル便 : 認証に失敗しました"_s},
        {"upload error without text", {false, {}, {}}, {}},
        {"answer of one line",
         {true, {}, u"https://varno.example.jp/d/7Kq2xZ\r\n"_s},
         u"サーバーからの応答メッセージが不正です"_s},
        {"empty answer", {true, {}, {}}, u"サーバーからの応答メッセージが不正です"_s},
    };
    // Attached once for all rows: a failed upload leaves body and attachments as they were, so the
    // same record can be tried again.
    Attach({200 * KiB});
    const QString body = record_->body;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        uploader_.result = row.result;
        ModalRecorder boxes;
        int delivered = -1;
        EXPECT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), 0);
        EXPECT_EQ(delivered, 0);
        EXPECT_EQ(boxes.texts(), QStringList{kPrefix + row.error});
        EXPECT_EQ(record_->body, body);
        EXPECT_EQ(record_->attachmentCount, 1);
    }
}

TEST_F(AttachmentDeliveryTest, WithoutUploaderTheRunStopsWithAnError)
{
    // The destructor still restores the uploader that was installed before the fixture, not this
    // null.
    SetDeliveryUploader(nullptr);
    Attach({200 * KiB});
    ModalRecorder boxes;
    int delivered = -1;
    EXPECT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts().front().startsWith(kPrefix + u"コルヴィファイル便 : "_s))
        << boxes.texts().front().toStdString();
    EXPECT_GT(boxes.texts().front().size(), kPrefix.size() + 10);
}

TEST_F(AttachmentDeliveryTest, QuestionShowsFirstSixtyCharactersOfSubject)
{
    // Four characters repeated 15 times make exactly 60; the text added after them must not appear
    // in either box.
    const QString sixty = u"長い件名"_s.repeated(15);
    record_->subject = sixty + u"この部分は表示されない"_s;
    job_.options.deliveryAsk = 1;
    Attach({200 * KiB});
    // Five recipients exceed the limit, so answering Yes leads to a second box and the shortened
    // subject is checked in the error as well.
    SetRecipients(5, 0, 0);
    ModalRecorder boxes;
    boxes.queueAnswer(IDYES);
    int delivered = -1;
    EXPECT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), 0);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.texts()[0].startsWith(u"件名 : "_s + sixty + u"\r\n\r\n添付"_s));
    // The low byte holds the button set and the icon, here 0x03 | 0x20 = 0x23; the mask drops
    // higher bits such as the default button.
    EXPECT_EQ(boxes.flags()[0] & 0xFFu, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_TRUE(boxes.texts()[1].startsWith(u"件名 : "_s + sixty + u" のメールで"_s));
}

// Errors of automatic runs go to the status line; the question is always a box.
TEST_F(AttachmentDeliveryTest, AutomaticRunErrorsGoToStatusLine)
{
    struct Row {
        const char* name;
        std::atomic<int>* flag;
        int noBox;
        bool onStatusLine;
    };
    // The status line is used when both conditions hold: one of the three run flags is set and
    // boxes are suppressed. The last two rows each remove one condition and get a box.
    const Row rows[] = {
        {"periodic receive follow-up", &TimerActionFlag, 1, true},
        {"auto-forward", &AutoForwardRunningFlag, 1, true},
        {"scheduled sending", &ReservedSendRunningFlag, 1, true},
        {"automatic run with boxes allowed", &TimerActionFlag, 0, false},
        {"a run the user started", nullptr, 1, false},
    };
    const QString error = kPrefix + u"コルヴィファイル便 : 受信者の数が多過ぎます"_s;
    Attach({200 * KiB});
    SetRecipients(4, 0, 0);
    job_.options.deliveryAsk = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(statusMutex);
            statusLines.clear();
        }
        const ScopedSetting<int> noBox(DoNotOpenErrorBoxForTR, row.noBox);
        // Optional because the row for a user's run has no flag to set. It is destroyed at the end
        // of each pass, which returns the flag to 0 before the next row.
        std::optional<ScopedSetting<std::atomic<int>>> automatic;
        if (row.flag)
            automatic.emplace(*row.flag, 1);
        ModalRecorder boxes;
        boxes.queueAnswer(IDYES);
        int delivered = -1;
        EXPECT_EQ(DeliverAttachmentsBeforeSend(*record_, job_, &delivered), 0);
        // One box is the question; the second, when there is one, is the error.
        EXPECT_EQ(boxes.count(), row.onStatusLine ? 1 : 2);
        // The last box is the error when boxes are in use and otherwise the question, so the
        // comparison has to come out opposite to onStatusLine.
        EXPECT_EQ(boxes.texts().back() == error, !row.onStatusLine);
        EXPECT_EQ(Status(), row.onStatusLine ? QStringList{error} : QStringList{});
    }
}

TEST(ParseVarnoResponseTest, SplitsIntoAtMostTwelveLines)
{
    struct Row {
        const char* name;
        QString answer;
        QStringList lines;
    };
    QString thirteen;
    QStringList twelve;
    // Builds thirteen numbered lines but expects the first twelve: the surplus is dropped from the
    // end without an error.
    for (int i = 1; i <= 13; ++i) {
        thirteen += u"line%1\r\n"_s.arg(i);
        if (i <= 12)
            twelve.append(u"line%1"_s.arg(i));
    }
    // Blank lines are skipped wherever they stand, so the page address comes first even after a
    // leading line break. Empty input gives an empty list, not a list with one empty line.
    const Row rows[] = {
        {"CR LF",
         u"https://varno.example.jp/d/1\r\na.pdf 10\r\n"_s,
         {u"https://varno.example.jp/d/1"_s, u"a.pdf 10"_s}},
        {"LF and no final break",
         u"https://varno.example.jp/d/1\nb.txt 5"_s,
         {u"https://varno.example.jp/d/1"_s, u"b.txt 5"_s}},
        {"blank lines",
         u"\r\nhttps://varno.example.jp/d/1\r\n\r\nc.zip 7\r\n\r\n"_s,
         {u"https://varno.example.jp/d/1"_s, u"c.zip 7"_s}},
        {"thirteen lines", thirteen, twelve},
        {"empty", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ParseVarnoResponse(row.answer), row.lines);
    }
}

}  // namespace
