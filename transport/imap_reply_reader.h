#pragma once
// ImapReplyReader: the IMAP4 reply parser, fed the bytes a connection delivers and never reading
// them itself. It walks the reply by its structure: a line that ends in a literal header "{n}"
// CR LF goes on after exactly n bytes of data, whatever they hold, so literal data is never taken
// for a protocol line. The reply is complete with the CR LF of its first protocol line that
// begins with the tag and a blank (or, where a continuation may come, of a line "+ ..." or "+";
// or, with an empty tag, of its first line). Only CR LF ends a line, as the reply parsers read
// it. Bytes fed past that end are not taken: they belong to whatever the server sends next.
//
// The bytes are gathered in a buffer that starts at kInitialBytes and is enlarged by a fixed step
// whenever what arrives does not fit; a reply that would need more than kMaxEnlargements
// enlargements, or a literal announced larger than the largest message taken, is refused
// (TooLarge) as soon as that is known, before the literal's data is read.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class ImapReplyReader {
public:
    enum class State {
        NeedMore,  // not complete yet: feed what the connection delivers next
        Complete,  // Reply() is the whole reply
        TooLarge,  // the reply or one of its literals is larger than allowed; nothing more is taken
    };
    enum class Kind {
        Reply,  // a command's reply: a continuation line ends it too
        Data,   // message data in literals: only the tagged line ends it; the buffer is sized
                // once from the first literal's length
    };

    // The accumulation buffer's first size, and the most enlargements it takes.
    static constexpr qsizetype kInitialBytes = 26624;
    static constexpr int kMaxEnlargements = 551;
    // A data reply whose first literal does not fit into the first buffer with this much to
    // spare gets a buffer of the literal's length and kDataSlack bytes at once.
    static constexpr qsizetype kDataSpare = 1024;
    static constexpr qsizetype kDataSlack = 10240;
    // A literal header holds at most this many digits (more is over any limit).
    static constexpr int kMaxLiteralDigits = 18;

    // A new reply. tag: the tag its last line begins with (empty: the first line is the reply).
    // growStep: the bytes each enlargement adds. maxLiteral: the largest literal taken.
    void Start(QByteArrayView tag, Kind kind, qsizetype growStep, qint64 maxLiteral);

    // Takes bytes up to the end of the reply and returns how many it took: all of them while the
    // reply is not complete, none once it is complete or refused.
    qsizetype Feed(QByteArrayView bytes);

    State Current() const { return state_; }
    // The bytes taken so far (the whole reply once Complete).
    const QByteArray& Reply() const { return buffer_; }
    // Enlargements the reply needed.
    int Enlargements() const { return enlargements_; }
    // The room the reply may fill before its next enlargement.
    qsizetype Capacity() const { return capacity_; }
    // The length of the reply's first literal and where its data begins; -1 before one was seen.
    qint64 FirstLiteralSize() const { return firstLiteralSize_; }
    qsizetype FirstLiteralStart() const { return firstLiteralStart_; }
    // The untagged responses with at least one literal that are complete so far.
    int CompleteLiteralResponses() const { return literalResponses_; }
    // The refusal came from a literal header, not from the buffer's bound.
    bool LiteralRefused() const { return literalRefused_; }

private:
    // A protocol line (or the piece of one before a literal) ended at the LF at end - 1.
    void LineEnded(qsizetype end);
    bool LineHasTag(qsizetype lineEnd) const;
    // The length of the literal whose header ends the piece [pieceStart_, end), or -1.
    qint64 LiteralHeader(qsizetype end) const;
    bool Fits(qsizetype held);

    QByteArray tag_;
    Kind kind_ = Kind::Reply;
    qsizetype growStep_ = 0;
    qint64 maxLiteral_ = 0;
    State state_ = State::NeedMore;
    QByteArray buffer_;
    qsizetype capacity_ = kInitialBytes;
    int enlargements_ = 0;
    // Where the scan goes on, the logical line and its current piece begin.
    qsizetype scanned_ = 0;
    qsizetype lineStart_ = 0;
    qsizetype pieceStart_ = 0;
    // Literal data still to come of the literal being read.
    qint64 literalLeft_ = 0;
    bool lineHasLiteral_ = false;
    qint64 firstLiteralSize_ = -1;
    qsizetype firstLiteralStart_ = -1;
    int literalResponses_ = 0;
    bool literalRefused_ = false;
};
