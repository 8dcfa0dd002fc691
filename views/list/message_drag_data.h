#pragma once
// What a drag of messages out of the message list carries: the folder they come from and the own ids
// of the dragged rows, under one MIME type known only to this program. The folder tree reads it to
// copy or move the list's selection; nothing outside the program understands it.

#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

inline constexpr char kMessageDragMimeType[] = "application/x-korvi-messages";
// A drag of query results out of the result window: the rows' result indexes. A drop on the folder
// tree hands the target folder to the result window, which moves or copies the messages itself.
inline constexpr char kQueryResultDragMimeType[] = "application/x-korvi-query-results";

struct MessageDragData {
    QString folderPath;  // the folder file the rows belong to
    QStringList ownIds;  // one per dragged row, in list order

    friend bool operator==(const MessageDragData&, const MessageDragData&) = default;
};

// Sets the payload on `mime` under kMessageDragMimeType.
void WriteMessageDragData(const MessageDragData& data, QMimeData& mime);
// The payload of `mime`, or nothing when it holds none or a damaged one.
std::optional<MessageDragData> ReadMessageDragData(const QMimeData& mime);
