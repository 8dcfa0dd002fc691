#pragma once
// Pop3ReplyReader: the POP3 reply parser, fed the bytes a connection delivers and never reading
// them itself. It tells a single-line reply (through its LF) and the multi-line data of LIST,
// UIDL, TOP and RETR (through its ".\r\n" end line) from whatever follows them: bytes read past
// the end of one reply are kept as the start of the next one.
//
// The reader works in the session's two reused buffers so that a message's data is read straight
// into its buffer, one input buffer's worth at a time, without a copy per read: the caller asks
// for Space(), reads into it and reports Received(n). Feed() does the same from bytes at hand.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <span>

class Pop3ReplyReader {
public:
    enum class State {
        NeedMore,  // the reply is not complete: read into Space() and report Received()
        Complete,  // Line() or Data() is the whole reply
        TooLong,   // the reply does not fit its limit; the session cannot go on
    };

    // input: the receive buffer, whose size is the most one read takes (and so the most bytes
    // held past a reply's end); its size never changes. data: the buffer of multi-line data,
    // grown as a reply needs and kept between replies. Both outlive the reader.
    Pop3ReplyReader(QByteArray& input, QByteArray& data, int longestLine);

    // Forgets everything held: a new connection.
    void Reset();

    // ---- A single-line reply
    void StartLine();
    // Complete: Line() is the reply without its line end. TooLong: no line end within the
    // longest line; Line() is what is held.
    State TakeLine();
    QByteArrayView Line() const { return line_; }

    // ---- Multi-line data
    // initialRoom: the data buffer is made at least this large; limit: the most it may grow to.
    // growth: the smallest step it grows by.
    void StartData(qsizetype initialRoom, qsizetype limit, qsizetype growth);
    // Complete: Data() is the data through its end line. TooLong: the data does not fit limit.
    State TakeData();
    QByteArrayView Data() const;
    // The data bytes held so far (the reply's end not yet seen, or a stopped read).
    qsizetype DataHeld() const { return used_; }

    // ---- Bytes in
    // Where the next read goes: at most one input buffer's worth. Empty only when TakeData said
    // TooLong.
    std::span<char> Space();
    void Received(qsizetype n);
    // Copies what fits of bytes into Space() and reports it. Returns the bytes taken; the rest
    // is fed after the next TakeLine or TakeData.
    qsizetype Feed(QByteArrayView bytes);
    // The bytes held past the last complete reply.
    QByteArrayView Pending() const;

private:
    bool MakeRoom(qsizetype wanted);
    qsizetype FindDataEnd();

    QByteArray& input_;
    QByteArray& data_;
    int longestLine_;
    bool inData_ = false;
    // Line mode: the held bytes are input_[inStart_, inEnd_).
    qsizetype inStart_ = 0;
    qsizetype inEnd_ = 0;
    QByteArrayView line_;
    // Data mode: the held bytes are data_[0, used_); scanned_ of them were searched for the end.
    qsizetype used_ = 0;
    qsizetype scanned_ = 0;
    qsizetype dataEnd_ = -1;
    qsizetype limit_ = 0;
    qsizetype growth_ = 0;
};
