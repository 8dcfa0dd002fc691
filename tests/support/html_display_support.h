#pragma once
// What the HTML display's tests share: a web server on loopback that only counts who connects (a
// page must reach nothing outside its folder), a small PNG image, and a pump of pending events.

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

class CountingServer {
public:
    CountingServer()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                socket->close();
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:") + QString::number(server.serverPort()); }

    QTcpServer server;
    int connections = 0;
};

inline QByteArray PngBytes(QColor color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline void ProcessEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}
