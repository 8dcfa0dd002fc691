/*
 * Packs entries' text into drag data, reads a dropped text back within a size limit, and hands out
 * the current drop targets object, at first one that registers nothing.
 */
#include "addressbook/address_drop.h"

#include "platform/seam.h"

#include <QMimeData>
#include <QObject>

namespace {
AddressDropTargets noAddressDropTargets;
platform::Seam<AddressDropTargets> addressDropTargetsSeam{"AddressDropTargets", &noAddressDropTargets};
}  // namespace

std::optional<QString> ReadDroppedAddressText(const QMimeData& data)
{
    if (!data.hasFormat(QLatin1String(kAddressDragFormat)))
        return std::nullopt;
    QString text = data.text();
    // At two bytes per character the limit is 3,145,728 characters, counted before the text is cut
    // at a NUL.
    if (text.size() * qsizetype(sizeof(char16_t)) > kMaxDroppedAddressBytes)
        return std::nullopt;
    if (const qsizetype end = text.indexOf(QChar(u'\0')); end >= 0)
        text.truncate(end);
    return text;
}

std::unique_ptr<QMimeData> MakeAddressDragData(const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

AddressDropTargets* SetAddressDropTargets(AddressDropTargets* targets)
{
    return addressDropTargetsSeam.Set(targets);
}

AddressDropTargets& TheAddressDropTargets()
{
    return *addressDropTargetsSeam.Get();
}
