#pragma once
// A message in the store's transfer form, as the receive hands it over: dot-stuffed, ended by a
// line of one dot.

#include <QByteArray>

inline QByteArray TransferForm(const QByteArray& message)
{
    QByteArray transfer;
    for (const QByteArray& line : message.split('\n')) {
        if (line.startsWith('.'))
            transfer += '.';
        transfer += line + '\n';
    }
    transfer.chop(1);
    if (!transfer.endsWith("\r\n"))
        transfer += "\r\n";
    return transfer + ".\r\n";
}
