/*
 * Packs dragged messages into a versioned byte stream under one MIME type and unpacks them again
 * on the drop.
 */
#include "views/list/message_drag_data.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace {
constexpr quint32 kFormVersion = 1;
}  // namespace

void WriteMessageDragData(const MessageDragData& data, QMimeData& mime)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Writer and reader fix the same stream format, so the bytes do not depend on the Qt release's
    // default.
    out.setVersion(QDataStream::Qt_6_0);
    out << kFormVersion << data.folderPath << data.ownIds;
    mime.setData(QString::fromLatin1(kMessageDragMimeType), bytes);
}

std::optional<MessageDragData> ReadMessageDragData(const QMimeData& mime)
{
    const QString type = QString::fromLatin1(kMessageDragMimeType);
    if (!mime.hasFormat(type))
        return std::nullopt;
    const QByteArray bytes = mime.data(type);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 version = 0;
    MessageDragData data;
    in >> version >> data.folderPath >> data.ownIds;
    // Truncated bytes show up in the stream status. An empty id list still passes; an empty folder
    // path does not.
    if (in.status() != QDataStream::Ok || version != kFormVersion || data.folderPath.isEmpty())
        return std::nullopt;
    return data;
}
