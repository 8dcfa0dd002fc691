// The nickname table and its file: two lines per pair (the nickname, then its address text), UTF-16LE
// without byte-order mark, CR LF line ends.
#include "addressbook/adr_maneger.h"

#include "foundation/data_folder.h"
#include "foundation/file_io.h"
#include "foundation/line_ends.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/beep.h"
#include "resources/string_ids.h"

#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Empty while the data folder is not laid out: the file is then neither read nor written, so it can
// never land in the working directory.
QString NicknameFilePath()
{
    if (DataFolders.addressFolder.isEmpty())
        return {};
    return DataFolders.addressFolder + QString::fromUtf16(kNicknameFileName);
}

// A field holding a line end would split its line in the file and pair every later nickname with
// the wrong address.
bool HoldsLineEnd(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

}  // namespace

bool IsValidNickname(const QString& nickname)
{
    if (nickname.isEmpty() || nickname.size() > kMaxNicknameLength)
        return false;
    // A TAB or a line end counts as a blank: no typed recipient holds one, and a line end would split
    // the nickname's line in the file.
    return std::none_of(nickname.begin(), nickname.end(),
                        [](QChar c) { return c == u' ' || c == u',' || c == u'@' || c.unicode() < 0x20; });
}

bool CAdrManeger::ReadNicknameFile()
{
    nicknameCount_ = 0;
    const QString path = NicknameFilePath();
    if (path.isEmpty())
        return false;
    const WideBuffer text = ReadWholeFileToWideBuffer(path, kMaxNicknameFileCharacters, false, false);
    if (!text) {
        if (QFileInfo(path).size() > kMaxNicknameFileCharacters * 2)
            MessageBoxByStringId(OutOfMemoryStringId, MB_OK | MB_ICONHAND);
        return false;
    }
    const QStringView view(text.data(), text.length());
    if (view.isEmpty())
        return true;
    const qsizetype lineCount = CountTextLines(view);
    if (lineCount % 2 != 0) {
        platform::RefusalBeep();
        return false;
    }
    std::array<QString, 2 * kMaxNicknames> lines;
    const qsizetype stored = GetTextLines(view, lines, 0);
    const int count = int(std::min<qsizetype>(lineCount, stored) / 2);
    for (int k = 0; k < count; ++k)
        nicknames_[size_t(k)] = {lines[size_t(2 * k)], lines[size_t(2 * k + 1)]};
    nicknameCount_ = count;
    return true;
}

bool CAdrManeger::WriteNicknameFile()
{
    const QString path = NicknameFilePath();
    if (path.isEmpty())
        return false;
    if (nicknameCount_ == 0)
        return !QFileInfo::exists(path) || DeleteFileQuietly(path);
    QString text;
    text.reserve(kMaxNicknameFileCharacters);
    for (int k = 0; k < nicknameCount_; ++k) {
        const NicknamePair& pair = nicknames_[size_t(k)];
        if (HoldsLineEnd(pair.nickname) || HoldsLineEnd(pair.address))
            return false;
        text += pair.nickname + u"\r\n"_s + pair.address + u"\r\n"_s;
    }
    // The reader refuses a longer file, and a file cut short would end between a nickname and its
    // address: the old file stays instead.
    if (text.size() > kMaxNicknameFileCharacters)
        return false;
    return WriteWideBufferToFile(path, text, false);
}

int CAdrManeger::GetNicknames(NicknameTable& pairs) const
{
    pairs = nicknames_;
    return nicknameCount_;
}

bool CAdrManeger::SetNicknames(const NicknameTable& pairs, int count)
{
    nicknameCount_ = std::clamp(count, 0, kMaxNicknames);
    for (int k = 0; k < kMaxNicknames; ++k)
        nicknames_[size_t(k)] = k < nicknameCount_ ? pairs[size_t(k)] : NicknamePair{};
    return WriteNicknameFile();
}

bool CAdrManeger::ExpandNicknamesInList(std::span<QString> list, int count) const
{
    const auto items = list.first(size_t(std::clamp<qsizetype>(count, 0, qsizetype(list.size()))));
    if (items.empty() || nicknameCount_ == 0)
        return false;
    const auto isNicknameCandidate = [](const QString& item) { return !item.isEmpty() && !item.contains(u'@'); };
    if (std::none_of(items.begin(), items.end(), isNicknameCandidate))
        return false;
    const auto table = std::span(nicknames_).first(size_t(nicknameCount_));
    bool replaced = false;
    for (QString& item : items) {
        if (!isNicknameCandidate(item))
            continue;
        const auto pair
            = std::find_if(table.begin(), table.end(), [&item](const NicknamePair& p) { return p.nickname == item; });
        if (pair != table.end()) {
            item = pair->address;
            replaced = true;
        }
    }
    return replaced;
}
