#pragma once
// What the mail manager's operations on stored messages ask of the message list: copying and
// parsing its records, and telling it that a folder changed. The list installs its object; until
// then (no window yet, or a test) the defaults below answer with the list's record routines and
// drop the folder's list-cache entry through the store's view updates, when installed.

#include <QString>
#include <QStringView>

struct MessageListRecord;

class MessageListServices {
public:
    virtual ~MessageListServices() = default;

    // Copies every field of the record.
    virtual void CopyItemRecord(const MessageListRecord& source, MessageListRecord* target);
    // Record n of a folder from its index and status texts (by default ParseItemFromListText of
    // mail/message_list_records.h); false when the index holds no record n.
    virtual bool ParseItemFromFolderTexts(qsizetype n, QStringView indexText, QStringView statusText,
                                          MessageListRecord* record);
    // The own and parent ids of record n of an index text; false when the index holds no whole
    // record n.
    virtual bool ReadIdsFromIndexText(qsizetype n, QStringView indexText, QString* ownId, QString* parentId);
    // The folder's files changed: its list-cache entry goes, and the list reloads it when it is
    // the folder on show. May be called from any thread.
    virtual void NoteFolderModified(const QString& folder);
};

// Returns the previous one; null puts the defaults back.
MessageListServices* SetMessageListServices(MessageListServices* services);
// The installed one, else the defaults.
MessageListServices& GetMessageListServices();
