#include "transport/smtp_reply_reader.h"

#include "transport/smtp_client.h"

#include <algorithm>

namespace {

// The end test reads a line's code and the byte after it.
constexpr qsizetype kLineHeadBytes = 4;

}  // namespace

qsizetype SmtpReplyReader::Feed(QByteArrayView bytes)
{
    if (state_ != State::NeedMore || bytes.isEmpty())
        return 0;
    // The unfinished line's head stands in for the whole of it: the end test needs no more.
    QByteArray window;
    window.reserve(lineHead_.size() + bytes.size());
    window.append(lineHead_);
    window.append(bytes);
    const qsizetype end = CSmtpSession::FindReplyEnd(window);
    const qsizetype taken = end > 0 ? end - lineHead_.size() : bytes.size();
    if (end == 0) {
        const qsizetype lineStart = window.lastIndexOf('\n') + 1;
        lineHead_ = window.sliced(lineStart, std::min(kLineHeadBytes, window.size() - lineStart));
    }
    if (kept_.size() < kSmtpReplyKeep)
        kept_.append(bytes.first(std::min<qsizetype>(taken, kSmtpReplyKeep - kept_.size())));
    total_ += taken;
    if (end > 0)
        state_ = State::Complete;
    else if (total_ > kSmtpReplyMaxBytes)
        state_ = State::TooLong;
    return taken;
}
