#include "transport/pop3_reply_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>

Pop3ReplyReader::Pop3ReplyReader(QByteArray& input, QByteArray& data, int longestLine)
    : input_(input), data_(data), longestLine_(longestLine)
{}

void Pop3ReplyReader::Reset()
{
    inData_ = false;
    inStart_ = inEnd_ = 0;
    line_ = {};
    used_ = scanned_ = 0;
    dataEnd_ = -1;
}

void Pop3ReplyReader::StartLine()
{
    inData_ = false;
}

Pop3ReplyReader::State Pop3ReplyReader::TakeLine()
{
    const char* base = input_.constData();
    const qsizetype held = inEnd_ - inStart_;
    const void* lineFeed = std::memchr(base + inStart_, '\n', size_t(std::min<qsizetype>(held, longestLine_)));
    if (lineFeed != nullptr) {
        const qsizetype end = static_cast<const char*>(lineFeed) - base;
        qsizetype length = end - inStart_;
        if (length > 0 && base[inStart_ + length - 1] == '\r')
            --length;
        line_ = QByteArrayView(base + inStart_, length);
        inStart_ = end + 1;
        return State::Complete;
    }
    if (held >= longestLine_) {
        // No line end within the longest line: what follows would be read as the next reply.
        line_ = QByteArrayView(base + inStart_, held);
        return State::TooLong;
    }
    return State::NeedMore;
}

void Pop3ReplyReader::StartData(qsizetype initialRoom, qsizetype limit, qsizetype growth)
{
    inData_ = true;
    // The buffer keeps its memory between replies; only its use starts anew.
    if (data_.size() < initialRoom)
        data_.resize(initialRoom);
    used_ = 0;
    scanned_ = 0;
    dataEnd_ = -1;
    limit_ = limit;
    growth_ = std::max<qsizetype>(growth, 1);
}

Pop3ReplyReader::State Pop3ReplyReader::TakeData()
{
    const qsizetype held = inEnd_ - inStart_;
    if (held > 0) {
        if (!MakeRoom(held))
            return State::TooLong;
        std::memcpy(data_.data() + used_, input_.constData() + inStart_, size_t(held));
        used_ += held;
        inStart_ = inEnd_ = 0;
    }
    const qsizetype end = FindDataEnd();
    if (end >= 0) {
        // Anything behind the end line belongs to the next reply. It came with the last read,
        // which was never larger than the input buffer, so it fits there.
        const qsizetype extra = used_ - end;
        if (extra > 0) {
            std::memcpy(input_.data(), data_.constData() + end, size_t(extra));
            inStart_ = 0;
            inEnd_ = extra;
        }
        dataEnd_ = end;
        return State::Complete;
    }
    if (!MakeRoom(1))
        return State::TooLong;
    return State::NeedMore;
}

QByteArrayView Pop3ReplyReader::Data() const
{
    return QByteArrayView(data_.constData(), dataEnd_ >= 0 ? dataEnd_ : used_);
}

std::span<char> Pop3ReplyReader::Space()
{
    if (inData_) {
        // At most one input buffer at a time, so that whatever follows the end line still fits
        // back into the input buffer.
        const qsizetype want = std::min<qsizetype>({data_.size() - used_, input_.size(), qsizetype(INT_MAX)});
        return {data_.data() + used_, size_t(std::max<qsizetype>(want, 0))};
    }
    if (inStart_ == inEnd_) {
        inStart_ = inEnd_ = 0;
    } else if (inEnd_ == input_.size() && inStart_ > 0) {
        std::memmove(input_.data(), input_.constData() + inStart_, size_t(inEnd_ - inStart_));
        inEnd_ -= inStart_;
        inStart_ = 0;
    }
    return {input_.data() + inEnd_, size_t(input_.size() - inEnd_)};
}

void Pop3ReplyReader::Received(qsizetype n)
{
    if (n <= 0)
        return;
    if (inData_)
        used_ += n;
    else
        inEnd_ += n;
}

qsizetype Pop3ReplyReader::Feed(QByteArrayView bytes)
{
    const std::span<char> space = Space();
    const qsizetype n = std::min<qsizetype>(qsizetype(space.size()), bytes.size());
    if (n > 0)
        std::memcpy(space.data(), bytes.data(), size_t(n));
    Received(n);
    return n;
}

QByteArrayView Pop3ReplyReader::Pending() const
{
    return QByteArrayView(input_.constData() + inStart_, inEnd_ - inStart_);
}

// Grown in large steps, within the bound that fixed steps would reach, so that an unannounced
// large message is not copied once per step.
bool Pop3ReplyReader::MakeRoom(qsizetype wanted)
{
    while (data_.size() - used_ < wanted) {
        if (data_.size() >= limit_)
            return false;
        data_.resize(std::min(limit_, std::max(data_.size() + growth_, data_.size() + data_.size() / 2)));
    }
    return true;
}

// Where the data ends: ".\r\n" at its very start (no data), else "\r\n.\r\n". Only what came
// since the last search is searched again, with the four bytes before it in case the end line
// was split between reads.
qsizetype Pop3ReplyReader::FindDataEnd()
{
    const char* p = data_.constData();
    // The empty data's end line may itself come in pieces, so it is looked for until three bytes
    // have been seen, not only on the first search.
    if (scanned_ < 3 && used_ >= 3 && std::memcmp(p, ".\r\n", 3) == 0) {
        scanned_ = used_;
        return 3;
    }
    const qsizetype from = std::max<qsizetype>(0, scanned_ - 4);
    const qsizetype at = QByteArrayView(p, used_).indexOf(QByteArrayView("\r\n.\r\n", 5), from);
    scanned_ = used_;
    return at < 0 ? -1 : at + 5;
}
