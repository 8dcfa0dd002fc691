/*
 * Turns counts and byte totals reported by a running transfer into Japanese status lines and hands
 * them to one installed sink function. A reporter is constructed at the start of a transfer, which
 * shows the start text of an automatic run if there is one and sets the shared status word;
 * setters then store positions and sizes, and the show methods build lines from them. Sizes and
 * counts therefore have to be set before the show call that uses them. Receiving reporters may
 * raise a stored size while showing, when more bytes arrive than were announced. Web fetch
 * reporters also enter themselves in a table by slot, guarded by a mutex, so that other code can
 * find them.
 */
#include "transport/transfer_progress.h"

#include "foundation/mailer_settings.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "transport/worker_threads.h"

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

std::atomic<int> TransferStatusWord{0};
std::atomic<int> PatrolCount{0};
std::atomic<int> PeriodicCount{0};
std::atomic<int> PatrolPositions[kWebFetchSlots] = {};
std::atomic<int> PatrolSendCount{0};
std::atomic<int> PatrolSendPosition{0};
std::atomic<int> ReceiveTourPosition{0};
std::atomic<int> ReceiveTourSize{0};

namespace {

std::atomic<StatusMessageSink> InstalledSink{nullptr};

// Guards every access to SlotTable. The table does not own its reporters: each one enters itself
// on construction and takes itself out again.
std::mutex SlotTableMutex;
CWebProgress* SlotTable[kWebFetchSlots] = {};

QString DecimalText(qint64 value)
{
    return QString::number(value);
}

// Whole percent, rounded down: 1999 of 2000 bytes gives 99. A size of zero gives 0 instead of a
// division by zero.
QString Percent(qint64 done, qint64 size)
{
    const qint64 percent = size > 0 ? done * 100 / size : 0;
    return u" ( %1 % )"_s.arg(percent);
}

// A count past its size is held at the size while it stays within 10 KB of the size first
// given (servers announce sizes loosely); a larger count raises the size to the count.
qint64 HoldCount(qint64 done, qint64& size, qint64 firstSize, QString& sizeKb)
{
    if (done <= size)
        return done;
    // The limit is measured from the size first given, not from the raised one. With 20000
    // announced, a count of 25000 is shown as 20000 (100 %), while 40000 is above 30240 and
    // becomes the new size. After that the allowance is used up, and each larger count raises the
    // size again.
    if (done <= firstSize + 10240)
        return size;
    size = done;
    sizeKb = KbText(size);
    return done;
}

// The start text of an automatic run: a patrol, or a tour position; nothing outside them.
QString AutomaticRunText(int patrolPosition)
{
    // The patrol text comes before the tour text. During a receive after sending the patrol text
    // is skipped, but the tour text can still appear. Positions count from zero, hence the + 1.
    if (PatrolReceiveFlag != 0 && ReceiveAfterSendFlag == 0) {
        return StringTableText(ReceiveTourStringId) + u' ' + DecimalText(patrolPosition + 1) + u'/'
               + DecimalText(PatrolCount);
    }
    if (TourReceiveFlag != 0) {
        return StringTableText(PeriodicReceiveStringId) + u' ' + DecimalText(ReceiveTourPosition + 1) + u'/'
               + DecimalText(ReceiveTourSize);
    }
    return {};
}

QString PatrolSendText()
{
    if (PatrolSendCount < 1)
        return {};
    return StringTableText(SendTourStringId) + u' ' + DecimalText(PatrolSendPosition + 1) + u'/'
           + DecimalText(PatrolSendCount);
}

}  // namespace

StatusMessageSink SetStatusMessageSink(StatusMessageSink sink)
{
    // The swap is one atomic step, so the caller gets exactly the sink that was replaced and can
    // put it back later.
    return InstalledSink.exchange(sink);
}

void ShowStatusMessage(const QString& text, int post, int accountIndex)
{
    // The sink is loaded once into a local, so a sink removed by another thread after the test
    // cannot lead to a call through null.
    if (StatusMessageSink sink = InstalledSink.load())
        sink(text, post, accountIndex);
}

QString KbText(qint64 bytes)
{
    return QString::number(static_cast<double>(bytes) / 1024.0, 'f', 1);
}

// ---- CRecvProgress ----

CRecvProgress::CRecvProgress(int accountIndex) : accountIndex_(accountIndex)
{
    const QString start = AutomaticRunText(PatrolPositions[0]);
    if (!start.isEmpty())
        Show(start);
    TransferStatusWord = 1;
}

void CRecvProgress::Show(const QString& text)
{
    // The progress box, when the user has it, shows the transfer instead of the status bar.
    if (DisplayReceivingBox != 0)
        return;
    ShowStatusMessage(text, 1, accountIndex_);
}

// The size is kept twice because showing may raise total_, while firstTotal_ stays as the base of
// the 10 KB allowance. Zero bytes means that no total is known, and then the count is shown
// without a percentage.
void CRecvProgress::SetTotals(qint64 bytes, int count, const QString& accountText)
{
    total_ = bytes;
    firstTotal_ = bytes;
    totalKb_ = KbText(bytes);
    count_ = count;
    accountText_ = accountText;
}

void CRecvProgress::SetItemSize(qint64 bytes)
{
    itemSize_ = bytes;
    firstItemSize_ = bytes;
    itemSizeKb_ = KbText(bytes);
}

void CRecvProgress::SetCurrent(int index)
{
    current_ = index;
    deleteIndex_ = deleteBase_ + index;
}

void CRecvProgress::ShowText(const QString& text)
{
    Show(text);
}

void CRecvProgress::ShowReceiving(qint64 sessionBytesDone, const qint64* messageBytesDone)
{
    Show(accountText_ + u" から受信中"_s);
    QString text = u"メール "_s + DecimalText(current_ + 1) + u'/' + DecimalText(count_) + u"   ... "_s;
    if (total_ == 0) {
        text += KbText(sessionBytesDone) + u"KB"_s;
    } else {
        // HoldCount may change total_ and totalKb_, so it has to run before either goes into the
        // text. For 10240 of 20480 bytes the text gets "10.0/20.0KB ( 50 % )".
        const qint64 done = HoldCount(sessionBytesDone, total_, firstTotal_, totalKb_);
        text += KbText(done) + u'/' + totalKb_ + u"KB"_s + Percent(done, total_);
    }
    // The current message gets its own figures only beside several messages or an unknown session
    // total; for a single message with a known total they would repeat the session's.
    if (messageBytesDone && itemSize_ != 0 && (count_ > 1 || total_ == 0)) {
        const qint64 done = HoldCount(*messageBytesDone, itemSize_, firstItemSize_, itemSizeKb_);
        text += total_ == 0 ? u" ,  "_s : u" ,"_s;
        text += KbText(done) + u'/' + itemSizeKb_ + u"KB"_s + Percent(done, itemSize_);
    }
    Show(text);
}

void CRecvProgress::ShowDeleting()
{
    Show(accountText_ + u" から削除中"_s);
    Show(u"メール "_s + DecimalText(current_ + 1) + u'/' + DecimalText(count_) + u"   ... "_s);
}

void CRecvProgress::Clear()
{
    TransferStatusWord = 0;
}

// ---- CSendProgress ----

CSendProgress::CSendProgress(int kind, int accountIndex) : kind_(kind), accountIndex_(accountIndex)
{
    const QString start = PatrolSendText();
    if (!start.isEmpty())
        ShowStatusMessage(start, 1, accountIndex_);
    TransferStatusWord = 1;
}

void CSendProgress::SetCounts(int total, int current)
{
    total_ = total;
    current_ = current;
}

void CSendProgress::SetItem(const QString& text, bool cut, qint64 bytes)
{
    item_ = cut ? text + u",..."_s : text;
    size_ = bytes;
    sizeKb_ = KbText(bytes);
}

QString CSendProgress::CountText(const QString& noun) const
{
    return noun + DecimalText(current_ + 1) + u'/' + DecimalText(total_) + u"  "_s;
}

void CSendProgress::ShowItemCount(const QString& text)
{
    ShowStatusMessage(CountText(u"メール "_s) + text, 1, accountIndex_);
}

QString CSendProgress::SendingText(qint64 bytesDone) const
{
    // Here a count past the size is cut to the size and the size is never raised: 12000 of 10240
    // bytes shows as 10.0/10.0KB and 100 %.
    const qint64 done = std::min(bytesDone, size_);
    QString text;
    if (!target_.isEmpty())
        text += target_ + u" へ"_s;
    text += u"送信中"_s + KbText(done) + u'/' + sizeKb_ + u"KB"_s + u' ' + Percent(done, size_);
    return text;
}

void CSendProgress::ShowSending(qint64 bytesDone)
{
    ShowStatusMessage(CountText(u"メール "_s) + item_ + u"   ... "_s, 1, accountIndex_);
    ShowStatusMessage(SendingText(bytesDone), 1, accountIndex_);
}

void CSendProgress::ClearStatusWord()
{
    TransferStatusWord = 0;
}

// ---- CNewsProgress ----

CNewsProgress::CNewsProgress(int kind, int accountIndex, const QString& serverText)
    : CSendProgress(kind, accountIndex), server_(serverText)
{}

void CNewsProgress::SetListCounts(int groups, int articles)
{
    groupCount_ = groups;
    articleCount_ = articles;
}

// The sizes first given are stored beside the current ones because ShowReceiving may raise the
// latter.
void CNewsProgress::SetSizes(qint64 bytes, qint64 messageBytes)
{
    size_ = bytes;
    firstSize_ = bytes;
    sizeKb_ = KbText(bytes);
    messageSize_ = messageBytes;
    firstMessageSize_ = messageBytes;
}

void CNewsProgress::ShowReceiving(qint64 bytesDone, const qint64* messageBytesDone)
{
    ShowStatusMessage(server_ + u" から受信中"_s, 1, accountIndex_);
    const QString position = DecimalText(current_ + 1) + u'/' + DecimalText(total_);
    QString text;
    switch (mode_) {
    case GroupList:
        text = u"グループ一覧   ... "_s + KbText(bytesDone) + u"KB"_s;
        break;
    case ArticleList:
    case ArticleListAgain:
        text = u"メッセージ一覧   ... "_s + position;
        break;
    case Article:
        text = u"メッセージ   ... "_s + position + u"   ... "_s + KbText(bytesDone) + u"KB"_s;
        break;
    // Takes Messages and also any value outside the enum, since SetMode accepts a plain int.
    default: {
        text = u"メール "_s + position + u"   ... "_s;
        if (size_ == 0)
            break;
        const qint64 done = HoldCount(bytesDone, size_, firstSize_, sizeKb_);
        text += KbText(done) + u'/' + sizeKb_ + u"KB"_s + Percent(done, size_);
        if (messageBytesDone && messageSize_ != 0 && total_ >= 2) {
            // The text is made anew from messageSize_ on each call, so a size raised earlier is
            // shown correctly. HoldCount rewrites it when it raises the size now.
            QString messageKb = KbText(messageSize_);
            const qint64 messageDone = HoldCount(*messageBytesDone, messageSize_, firstMessageSize_, messageKb);
            text += u" ,"_s + KbText(messageDone) + u'/' + messageKb + u"KB"_s + Percent(messageDone, messageSize_);
        }
        break;
    }
    }
    ShowStatusMessage(text, 1, accountIndex_);
}

// ---- CWebProgress ----

CWebProgress::CWebProgress(int slot, int kind, const QString& serverText)
    : kind_(kind), server_(serverText), slot_(slot)
{
    // A later reporter for the same slot replaces the earlier entry. A slot outside the table is
    // accepted but not registered, and its patrol position counts as 0.
    if (slot_ >= 0 && slot_ < kWebFetchSlots) {
        std::lock_guard lock(SlotTableMutex);
        SlotTable[slot_] = this;
    }
    const int patrolPosition = slot_ >= 0 && slot_ < kWebFetchSlots ? PatrolPositions[slot_].load() : 0;
    const QString start = AutomaticRunText(patrolPosition);
    if (!start.isEmpty())
        ShowStatusMessage(start, 1, -1);
    static constexpr int kKindTexts[] = {0,
                                         MagazineCategoriesStringId,
                                         MagazineListStringId,
                                         MagazineSubscribeStringId,
                                         MagazineUnsubscribeStringId,
                                         MagazineSubscriptionsStringId};
    // The range test also protects the array index; entry 0 only fills the place of the plain
    // kind, which has no text of its own.
    if (kind_ >= 1 && kind_ <= 5) {
        QString text = StringTableText(kKindTexts[kind_]);
        text.replace(u"%1"_s, server_);
        ShowStatusMessage(text, 1, -1);
    }
    TransferStatusWord = 1;
}

// slot_ keeps its default of -1 here, so this reporter never enters the slot table and the later
// clean-up passes it by.
CWebProgress::CWebProgress(int accountIndex) : accountIndex_(accountIndex)
{
    const QString start = PatrolSendText();
    if (!start.isEmpty())
        ShowStatusMessage(start, 1, accountIndex_);
    TransferStatusWord = 1;
}

CWebProgress::~CWebProgress()
{
    if (slot_ < 0 || slot_ >= kWebFetchSlots)
        return;
    std::lock_guard lock(SlotTableMutex);
    // The entry is cleared only if it is still this reporter's; a newer one in the same slot stays
    // registered.
    if (SlotTable[slot_] == this)
        SlotTable[slot_] = nullptr;
}

void CWebProgress::SetCounts(int total, int current, int fetchedTogether)
{
    total_ = total;
    current_ = current;
    together_ = fetchedTogether;
}

// This sets the same total_ as SetCounts, so whichever is called last decides the total shown.
void CWebProgress::SetTarget(int total, const QString& text)
{
    total_ = total;
    target_ = text;
}

void CWebProgress::ShowReceiving()
{
    ShowStatusMessage(target_ + u" から受信中"_s, 1, accountIndex_);
    QString text = u"メッセージ "_s;
    // Messages fetched together are shown as a range: current_ 10 with together_ 5 and a total of
    // 100 gives "(11-15)/100".
    if (together_ > 1)
        text += u'(' + DecimalText(current_ + 1) + u'-' + DecimalText(current_ + together_) + u')';
    else
        text += DecimalText(current_ + 1);
    text += u'/' + DecimalText(total_) + u"   ... "_s;
    ShowStatusMessage(text, 1, accountIndex_);
}

void CWebProgress::ShowItemCount(const QString& text)
{
    ShowStatusMessage(u"メッセージ "_s + DecimalText(current_ + 1) + u'/' + DecimalText(total_) + u"  "_s + text, 1,
                      accountIndex_);
}

void CWebProgress::ShowSending(const QString& text)
{
    QString line
        = u"メッセージ "_s + DecimalText(current_ + 1) + u'/' + DecimalText(total_) + u"  "_s + text + u"   ... "_s;
    if (!target_.isEmpty())
        line += target_ + u" へ"_s;
    line += u"送信中"_s;
    ShowStatusMessage(line, 1, accountIndex_);
}

// Leaves the table before destruction, after which the destructor finds nothing of its own to
// remove. The status word is reset even without a slot; it is shared by all reporters, so this
// clears it for the others too.
void CWebProgress::ClearSlotFlags()
{
    if (slot_ >= 0 && slot_ < kWebFetchSlots) {
        std::lock_guard lock(SlotTableMutex);
        if (SlotTable[slot_] == this)
            SlotTable[slot_] = nullptr;
    }
    TransferStatusWord = 0;
}

CWebProgress* WebProgressOfSlot(int slot)
{
    if (slot < 0 || slot >= kWebFetchSlots)
        return nullptr;
    // The lock covers only the lookup. The pointer returned is valid no longer than the reporter
    // itself, whose lifetime the table does not extend.
    std::lock_guard lock(SlotTableMutex);
    return SlotTable[slot];
}
