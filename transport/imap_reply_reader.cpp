#include "transport/imap_reply_reader.h"

#include <algorithm>
#include <cstring>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}  // namespace

void ImapReplyReader::Start(QByteArrayView tag, Kind kind, qsizetype growStep, qint64 maxLiteral)
{
    tag_ = tag.toByteArray();
    kind_ = kind;
    growStep_ = std::max<qsizetype>(growStep, 1);
    maxLiteral_ = maxLiteral;
    state_ = State::NeedMore;
    buffer_.clear();
    buffer_.reserve(kInitialBytes);
    capacity_ = kInitialBytes;
    enlargements_ = 0;
    scanned_ = lineStart_ = pieceStart_ = 0;
    literalLeft_ = 0;
    lineHasLiteral_ = false;
    firstLiteralSize_ = -1;
    firstLiteralStart_ = -1;
    literalResponses_ = 0;
    literalRefused_ = false;
}

qsizetype ImapReplyReader::Feed(QByteArrayView bytes)
{
    if (state_ != State::NeedMore || bytes.isEmpty())
        return 0;
    const qsizetype before = buffer_.size();
    // Room is made a whole enlargement ahead: a long reply's buffer is then moved a few times
    // instead of at every read.
    if (before + bytes.size() > buffer_.capacity())
        buffer_.reserve(std::max(before + bytes.size(), capacity_ + growStep_));
    buffer_.append(bytes);
    const qsizetype end = buffer_.size();
    while (scanned_ < end && state_ == State::NeedMore) {
        if (literalLeft_ > 0) {
            // Literal data is stepped over by its length, whatever it holds.
            const qsizetype skip = qsizetype(std::min<qint64>(literalLeft_, end - scanned_));
            scanned_ += skip;
            literalLeft_ -= skip;
            if (literalLeft_ == 0)
                pieceStart_ = scanned_;
            continue;
        }
        const void* lineFeed = std::memchr(buffer_.constData() + scanned_, '\n', size_t(end - scanned_));
        if (lineFeed == nullptr) {
            scanned_ = end;
            break;
        }
        scanned_ = static_cast<const char*>(lineFeed) - buffer_.constData() + 1;
        // Only CR LF ends a line (a bare LF is a byte of it), and the CR must be the line's own,
        // not the last byte of a literal's data.
        if (scanned_ - 2 >= pieceStart_ && buffer_[scanned_ - 2] == '\r')
            LineEnded(scanned_);
    }
    if (state_ == State::Complete) {
        // What follows the reply's last line is the server's next business, not this reply's.
        buffer_.truncate(scanned_);
        return scanned_ - before;
    }
    if (state_ == State::NeedMore && !Fits(buffer_.size()))
        state_ = State::TooLarge;
    return bytes.size();
}

void ImapReplyReader::LineEnded(qsizetype end)
{
    const qint64 literal = LiteralHeader(end);
    if (literal == -2 || literal > maxLiteral_) {
        state_ = State::TooLarge;
        literalRefused_ = true;
        return;
    }
    if (literal >= 0) {
        if (firstLiteralSize_ < 0) {
            firstLiteralSize_ = literal;
            firstLiteralStart_ = end;
            if (kind_ == Kind::Data && literal > capacity_ - kDataSpare) {
                capacity_ = qsizetype(literal) + kDataSlack;
                buffer_.reserve(capacity_);
            }
        }
        lineHasLiteral_ = true;
        literalLeft_ = literal;
        pieceStart_ = end;
        return;
    }
    const char* data = buffer_.constData();
    const bool continuation
        = kind_ == Kind::Reply && data[lineStart_] == '+' && (data[lineStart_ + 1] == ' ' || end - lineStart_ == 3);
    if (tag_.isEmpty() || LineHasTag(end) || continuation) {
        state_ = State::Complete;
        return;
    }
    if (lineHasLiteral_ && data[lineStart_] == '*')
        ++literalResponses_;
    lineStart_ = pieceStart_ = end;
    lineHasLiteral_ = false;
}

bool ImapReplyReader::LineHasTag(qsizetype lineEnd) const
{
    const qsizetype length = tag_.size();
    if (lineEnd - lineStart_ <= length || buffer_[lineStart_ + length] != ' ')
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        if (lower(buffer_[lineStart_ + i]) != lower(tag_[i]))
            return false;
    }
    return true;
}

// "{n}" CR LF at the end of the piece, blanks around n allowed (as the reply parsers take it).
// -1: no literal header; -2: a header whose number is longer than any literal may be.
qint64 ImapReplyReader::LiteralHeader(qsizetype end) const
{
    const qsizetype close = end - 3;
    if (close <= pieceStart_ || buffer_[close] != '}')
        return -1;
    const qsizetype at = QByteArrayView(buffer_).sliced(pieceStart_, close - pieceStart_).lastIndexOf('{');
    if (at < 0)
        return -1;
    const qsizetype open = pieceStart_ + at;
    const QByteArrayView number = QByteArrayView(buffer_).sliced(open + 1, close - open - 1).trimmed();
    if (number.isEmpty() || !std::all_of(number.begin(), number.end(), isDigit))
        return -1;
    if (number.size() > kMaxLiteralDigits)
        return -2;
    qint64 n = 0;
    for (const char c : number)
        n = n * 10 + (c - '0');
    return n;
}

bool ImapReplyReader::Fits(qsizetype held)
{
    while (held > capacity_) {
        if (enlargements_ >= kMaxEnlargements)
            return false;
        capacity_ += growStep_;
        ++enlargements_;
    }
    return true;
}
