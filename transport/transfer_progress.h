#pragma once
// The TransferProgress family: small reporters that turn what a transfer is doing into one line
// of the main frame's status bar. One family per kind of transfer: CRecvProgress (POP3 and IMAP4
// receiving and deleting), CSendProgress (SMTP and the other send paths), CNewsProgress (NNTP
// lists, articles and posting) and CWebProgress (web boards and the service pages). They run on
// the thread of their session; the text reaches the window through the frame's status message,
// which posts from a worker thread.

#include <QString>
#include <atomic>

// The frame's status message (text, post, account index or -1); installed by the main frame.
using StatusMessageSink = void (*)(const QString& text, int post, int accountIndex);
StatusMessageSink SetStatusMessageSink(StatusMessageSink sink);
// Hands the text to the installed sink; nothing without one.
void ShowStatusMessage(const QString& text, int post, int accountIndex);

// 1 while a reporter has shown a text of the current run, 0 once a reporter was cleared.
extern std::atomic<int> TransferStatusWord;

// Counters of the automatic runs that the start texts show.
constexpr int kWebFetchSlots = 10;
extern std::atomic<int> PatrolCount;  // accounts in the patrol receive
// Counted at each start of a periodic tour, for the readers that fetch only every n-th round.
extern std::atomic<int> PeriodicCount;
extern std::atomic<int> PatrolPositions[kWebFetchSlots];  // patrol position per web-fetch slot; slot 0 for mail
extern std::atomic<int> PatrolSendCount;
extern std::atomic<int> PatrolSendPosition;
extern std::atomic<int> ReceiveTourPosition;  // the account being started in a receive tour
extern std::atomic<int> ReceiveTourSize;      // accounts in this tour pass

// "1.4" for 1460 bytes: kilobytes with one decimal place, without the unit.
QString KbText(qint64 bytes);

class CRecvProgress {
public:
    explicit CRecvProgress(int accountIndex);

    void SetTotals(qint64 bytes, int count, const QString& accountText);
    void SetItemSize(qint64 bytes);
    void SetCurrent(int index);
    void ShowText(const QString& text);
    void ShowReceiving(qint64 sessionBytesDone, const qint64* messageBytesDone);
    void ShowDeleting();
    void Clear();

private:
    void Show(const QString& text);

    int current_ = 0;
    int count_ = 0;
    qint64 total_ = 0;
    qint64 firstTotal_ = 0;
    QString totalKb_;
    QString accountText_;
    qint64 itemSize_ = 0;
    qint64 firstItemSize_ = 0;
    QString itemSizeKb_;
    int accountIndex_ = -1;
    int deleteBase_ = 0;
    int deleteIndex_ = 0;
};

class CSendProgress {
public:
    explicit CSendProgress(int kind, int accountIndex = -1);
    // A news reporter is owned through this class too.
    virtual ~CSendProgress() = default;

    void SetCounts(int total, int current);
    void SetItem(const QString& text, bool cut, qint64 bytes);
    void SetTarget(const QString& text) { target_ = text; }
    void ShowItemCount(const QString& text);
    void ShowSending(qint64 bytesDone);
    void ClearStatusWord();

    int Kind() const { return kind_; }

protected:
    QString CountText(const QString& noun) const;
    QString SendingText(qint64 bytesDone) const;

    qint64 size_ = 0;
    QString sizeKb_;
    QString item_;
    QString target_;
    int total_ = 0;
    int current_ = 0;
    int kind_ = 0;
    int accountIndex_ = -1;
};

class CNewsProgress : public CSendProgress {
public:
    // Modes of ShowReceiving: the group list, article lists, one article, or a message count.
    enum Mode { GroupList = 0, ArticleList = 1, Article = 2, ArticleListAgain = 3, Messages = 4 };

    CNewsProgress(int kind, int accountIndex, const QString& serverText);

    void SetMode(int mode) { mode_ = mode; }
    void SetListCounts(int groups, int articles);
    // Session (or article) size and the current message's size, for the Messages mode.
    void SetSizes(qint64 bytes, qint64 messageBytes);
    void ShowReceiving(qint64 bytesDone, const qint64* messageBytesDone);

private:
    QString server_;
    int mode_ = 0;
    int groupCount_ = 0;
    int articleCount_ = 0;
    qint64 firstSize_ = 0;
    qint64 messageSize_ = 0;
    qint64 firstMessageSize_ = 0;
};

class CWebProgress {
public:
    // A fetch reporter of a web-fetch slot; kind 0 plain, 1-5 the service pages.
    CWebProgress(int slot, int kind, const QString& serverText);
    // A board-posting reporter.
    explicit CWebProgress(int accountIndex);
    ~CWebProgress();
    CWebProgress(const CWebProgress&) = delete;
    CWebProgress& operator=(const CWebProgress&) = delete;

    void SetCounts(int total, int current, int fetchedTogether = 1);
    void SetTarget(int total, const QString& text);
    void ShowReceiving();
    void ShowItemCount(const QString& text);
    void ShowSending(const QString& text);
    void ClearSlotFlags();

private:
    int total_ = 0;
    int current_ = 0;
    int together_ = 1;
    QString target_;
    int kind_ = 0;
    QString server_;
    int slot_ = -1;
    int accountIndex_ = -1;
};

// The web reporter registered by each web-fetch slot, or null.
CWebProgress* WebProgressOfSlot(int slot);
