#pragma once
// What a drag of messages out of the message list carries: the folder they come from and the own ids
// of the dragged rows, under one MIME type known only to this program. The folder tree reads it to
// copy or move the list's selection; nothing outside the program understands it.

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

inline constexpr char kMessageDragMimeType[] = "application/x-korvi-messages";

struct MessageDragData {
    QString folderPath;  // the folder file the rows belong to
    QStringList ownIds;  // one per dragged row, in list order

    friend bool operator==(const MessageDragData&, const MessageDragData&) = default;
};

// Sets the payload on `mime` under kMessageDragMimeType.
void WriteMessageDragData(const MessageDragData& data, QMimeData& mime);
// The payload of `mime`, or nothing when it holds none or a damaged one.
std::optional<MessageDragData> ReadMessageDragData(const QMimeData& mime);
