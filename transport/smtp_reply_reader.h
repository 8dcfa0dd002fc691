#pragma once
// SmtpReplyReader: the SMTP reply parser, fed the bytes a connection delivers and never reading
// them itself. A reply ends with its final line, one whose code is not followed by "-"; Feed
// takes bytes only through that line, so that what the server sent after it is left to the next
// reply. Of a long reply the first kSmtpReplyKeep bytes are kept; one longer than
// kSmtpReplyMaxBytes is no SMTP reply.

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

class SmtpReplyReader {
public:
    enum class State {
        NeedMore,  // the reply has not ended: feed what comes next
        Complete,  // Kept() holds the reply (or its first kSmtpReplyKeep bytes)
        TooLong,   // more than kSmtpReplyMaxBytes without an end
    };

    // Takes the front of bytes that belongs to the reply: all of it while the reply goes on, or
    // the bytes through its final line. Returns how many were taken; none once the reply is
    // complete or too long.
    qsizetype Feed(QByteArrayView bytes);
    State Current() const { return state_; }
    QByteArrayView Kept() const { return kept_; }
    // The bytes taken in all.
    qsizetype Size() const { return total_; }

private:
    State state_ = State::NeedMore;
    QByteArray kept_;
    // The first bytes of the line not yet ended: all the end test looks at.
    QByteArray lineHead_;
    qsizetype total_ = 0;
};
