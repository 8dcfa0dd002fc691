// Showing a stored message in the window, and the scans of the unread-message navigation.

#include "mail/mail_manager.h"
#include "mail/stored_message_views.h"
#include "platform/seam.h"

#include <QStringView>

std::atomic<int> UnreadScanAborted{0};

namespace {

StoredMessageViews defaultViews;
platform::Seam<StoredMessageViews> storedMessageViewsSeam{"StoredMessageViews"};

constexpr QChar kIdSeparator = QChar(1);

// Whether some unread record's index line 8 holds the id as its field (0: message id, 1: parent
// id). Esc between records ends the scan as if one were found, so that the navigation stops.
bool FindUnreadWithId(const CMailManeger& manager, const QString& folder, const QString& id, int field)
{
    if (id.isEmpty())
        return false;  // a message without an id is no one's parent
    const QString status = manager.ReadFolderStatus(folder);
    const QString index = manager.ReadFolderIndex(folder);
    StoredMessageViews& views = GetStoredMessageViews();
    qsizetype lineStart = 0;
    int line = 0;
    int n = 0;
    while (lineStart < index.size()) {
        qsizetype lineEnd = index.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = index.size();
        if (line % FolderIndexRecord::LineCount == FolderIndexRecord::LineCount - 1) {
            if (views.EscapePressed()) {
                UnreadScanAborted = 1;
                return true;
            }
            QStringView ids = QStringView(index).mid(lineStart, lineEnd - lineStart);
            if (ids.endsWith(u'\r'))
                ids.chop(1);
            if (manager.IsMessageUnread(n, status) && ids.split(kIdSeparator).value(field) == id)
                return true;
            ++n;
        }
        ++line;
        lineStart = lineEnd + 1;
    }
    return false;
}

}  // namespace

StoredMessageViews* SetStoredMessageViews(StoredMessageViews* views)
{
    return storedMessageViewsSeam.Set(views);
}

StoredMessageViews& GetStoredMessageViews()
{
    StoredMessageViews* views = storedMessageViewsSeam.Installed();
    return views != nullptr ? *views : defaultViews;
}

bool CMailManeger::FindUnreadForNavigation(const QString& folder, const QString& messageId) const
{
    return FindUnreadWithId(*this, folder, messageId, 0);
}

bool CMailManeger::FindUnreadForNavigationSwapped(const QString& folder, const QString& messageId) const
{
    return FindUnreadWithId(*this, folder, messageId, 1);
}

bool CMailManeger::ShowMessageInFolder(const QString& folder, int n, int caretLine, int caretColumn,
                                       int thirdValue) const
{
    StoredMessageViews& views = GetStoredMessageViews();
    bool shown = views.SelectFolderInTree(folder) && views.SelectMessageInList(n);
    if (shown && (caretLine >= 0 || caretColumn >= 0 || thirdValue >= 0))
        shown = views.PlaceViewCaret(caretLine, caretColumn, thirdValue);
    if (!shown)
        views.WarningBeep();
    return shown;
}
